/*
 * Builds the text of a script file section by section and returns it as UTF-8 bytes. format walks
 * the script's nodes in order and hands each one to appendSection. appendSection writes its lines
 * through appendLine, which strips line breaks from the value and ends each line in CR LF. A node
 * without a module object throws MissingModuleObject inside appendSection; format catches it and
 * turns it into nullopt and a reason.
 */
#include "ScriptFileWriter.h"

#include "flowcore/properties/ValueConversion.h"
#include "flowcore/modules/clsCommon.h"

namespace flowcore {

namespace {

const QLatin1String kLineEnd("\r\n");

// A value never spans lines: every line break in it (CR LF, a lone CR or a
// lone LF) becomes ". ", so that the file always reads back.
void appendWithoutLineBreaks(QString& text, const QString& line) {
  if (!line.contains(u'\r') && !line.contains(u'\n')) {
    text += line;
    return;
  }
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == u'\r' || c == u'\n') {
      // A CR followed by LF counts as one break because the LF is skipped, so "a\r\nb" becomes "a.
      // b", while "a\n\rb" becomes "a. . b".
      if (c == u'\r' && i + 1 < line.size() && line[i + 1] == u'\n') ++i;
      text += QLatin1String(". ");
    } else {
      text += c;
    }
  }
}

struct MissingModuleObject {
  QString moduleName;
};

}  // namespace

void ScriptFileWriter::appendLine(QString& text, const QString& line) {
  appendWithoutLineBreaks(text, line);
  text += kLineEnd;
}

void ScriptFileWriter::appendSection(QString& text, const clsModules& node) {
  const auto module = node.getModule();
  appendLine(text, u'[' + node.ModuleName() + u']');
  // The header line is already in text when this throws, but format then drops the whole text, so
  // a partial file is never returned.
  if (!module) throw MissingModuleObject{node.ModuleName()};
  appendLine(text, QStringLiteral("Type=") + QString::number(node.ModuleType()));
  for (const VexaProperty& property : module->Properties()) {
    const QString value = ValueConversion::toText(property.Value());
    if (!value.isEmpty()) appendLine(text, property.Name() + u'=' + value);
  }
  if (node.ModuleType() == mtCommon) {
    if (const auto common = std::dynamic_pointer_cast<clsCommon>(module)) {
      // AddScript entries are numbered from 1 through ScriptCount and are written in that order.
      for (qint32 k = 1; k <= common->ScriptCount(); ++k)
        appendLine(text, QStringLiteral("AddScript=") + common->ScriptName(static_cast<qint16>(k)));
    }
  }
  text += kLineEnd;
}

std::optional<QByteArray> ScriptFileWriter::format(const colIVRS& script, QString* reason) {
  QString text;
  // 256 characters per node is only a starting capacity; the string still grows past it.
  text.reserve(script.Count() * 256);
  try {
    for (const auto& node : script) appendSection(text, *node);
  } catch (const MissingModuleObject& missing) {
    if (reason)
      *reason = QStringLiteral("The module [%1] has no module object").arg(missing.moduleName);
    return std::nullopt;
  }
  return text.toUtf8();
}

}  // namespace flowcore
