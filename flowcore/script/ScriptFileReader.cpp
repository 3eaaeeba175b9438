/*
 * Reads a script file into a colIVRS. readFile first takes the bytes of a regular file through
 * readRegularFile, which records the file's stamp. parse then decodes the bytes as UTF-8, or as
 * Windows-1252 otherwise, splits them into lines and runs a reader over them. parseLines steps
 * through the lines with lineIndex_, which readSection also advances. section_ is the module that
 * the property lines that follow fill. A ParseFailure or a FlowcoreError thrown anywhere inside is
 * turned into a ScriptError in parse.
 */
#include "ScriptFileReader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QUtf8StringView>
#include <cstring>

#include "flowcore/FlowcoreError.h"
#include "flowcore/properties/ValueConversion.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/clsGeneral.h"

namespace flowcore {

namespace {

// Thrown inside the reader and turned into a ScriptError at its edge.
struct ParseFailure {
  // 1-based, or 0 for a failure that belongs to no line, such as a missing connected-state module.
  int lineNumber;
  QString reason;
};

// Only spaces count as blank, so a line that holds a tab is read as a property line.
bool isBlankLine(QStringView line) {
  for (QChar c : line)
    if (c != u' ') return false;
  return true;
}

bool startsAsHeader(QStringView line) {
  for (QChar c : line) {
    if (c != u' ') return c == u'[';
  }
  return false;
}

// The name is not trimmed, so "AddScript =" does not match.
bool isAddScriptName(QStringView name) {
  return name.size() == 9 && name.compare(QLatin1String("AddScript"), Qt::CaseInsensitive) == 0;
}


}  // namespace

ScriptFileReader::ScriptFileReader(const QList<QStringView>& lines, const QString& fileName)
    : lines_(lines), fileName_(fileName), script_(std::make_shared<colIVRS>()) {}

std::shared_ptr<colIVRS> ScriptFileReader::readFile(const QString& fileName, ScriptError* error,
                                                    ScriptFileStamp* stamp) {
  const std::optional<QByteArray> bytes = readRegularFile(fileName, error, stamp);
  if (!bytes) return nullptr;
  return parse(*bytes, fileName, error);
}

// Only regular files are read, and what is checked is the file opened, not
// the name: a pipe would make a blocking open wait for a writer and a device
// may never end, and a name checked first can be swapped before it is
// opened. Opening without blocking returns at once for a pipe; fstat on the
// descriptor then tells what was opened. Symlinks are followed: a script may
// be one.
std::optional<QByteArray> ScriptFileReader::readRegularFile(const QString& fileName,
                                                            ScriptError* error,
                                                            ScriptFileStamp* stamp) {
  // The stamp starts as missing so every early return leaves one. A missing file (ENOENT) keeps
  // it; any other open error stamps the path.
  if (stamp) *stamp = ScriptFileStamp::missing(fileName);
  const auto refuse = [&](const QString& reason) -> std::optional<QByteArray> {
    if (error) *error = ScriptError(fileName, 0, reason);
    return std::nullopt;
  };
  // O_CLOEXEC keeps the descriptor out of any child process started meanwhile.
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int openError = errno;
    if (stamp && openError != ENOENT) *stamp = ScriptFileStamp::ofPath(fileName);
    return refuse(QStringLiteral("The file cannot be opened: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(openError))));
  }
  // Closes the descriptor on every return. The QFile below is told not to close it, so it is
  // closed only once.
  const auto closeFile = qScopeGuard([fd] { ::close(fd); });
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return refuse(QStringLiteral("The file cannot be opened: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno))));
  // The stamp comes from the opened descriptor and is kept even when the file is then refused as
  // not regular.
  if (stamp) *stamp = ScriptFileStamp::of(fileName, info);
  if (!S_ISREG(info.st_mode)) return refuse(QStringLiteral("The file is not a regular file"));
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
    return refuse(QStringLiteral("The file cannot be opened: %1").arg(file.errorString()));
  return file.readAll();
}

std::shared_ptr<colIVRS> ScriptFileReader::parse(const QByteArray& bytes, const QString& fileName,
                                                 ScriptError* error) {
  // The lines are views into text, which stays alive until the reader has finished.
  const QString text = decode(bytes);
  const QList<QStringView> lines = splitLines(text);
  ScriptFileReader reader(lines, fileName);
  try {
    return reader.parseLines();
  } catch (const ParseFailure& failure) {
    if (error) *error = ScriptError(fileName, failure.lineNumber, failure.reason);
  } catch (const FlowcoreError& failure) {
    // A FlowcoreError, from adding a module or setting a value, is placed at the line the reader
    // had reached.
    if (error)
      *error = ScriptError(fileName, static_cast<int>(reader.lineIndex_) + 1, failure.message());
  }
  return nullptr;
}

QString ScriptFileReader::decode(QByteArray bytes) {
  // A UTF-8 byte-order mark is dropped before the check, so it never becomes part of the first
  // line.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  if (QUtf8StringView(bytes).isValidUtf8()) return QString::fromUtf8(bytes);
  QStringDecoder windows1252("windows-1252");
  // Without a Windows-1252 codec the bytes are read as Latin-1.
  if (!windows1252.isValid()) return QString::fromLatin1(bytes);
  return windows1252.decode(bytes);
}

// Splits at each "\n" and drops one "\r" before it. Inner empty lines are kept, so indices stay
// equal to line numbers minus 1. For example "a\r\n\nb\n" gives "a", "", "b", and the final
// newline adds no line.
QList<QStringView> ScriptFileReader::splitLines(const QString& text) {
  QList<QStringView> lines;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    QStringView line = QStringView(text).mid(start, end - start);
    if (line.endsWith(u'\r')) line.chop(1);
    lines.append(line);
    start = end + 1;
  }
  return lines;
}

void ScriptFileReader::fail(const QString& reason) const {
  throw ParseFailure{static_cast<int>(lineIndex_) + 1, reason};
}

std::shared_ptr<colIVRS> ScriptFileReader::parseLines() {
  // lineIndex_ is a member so that readSection can step over the Type line; the loop's increment
  // then moves past it.
  for (lineIndex_ = 0; lineIndex_ < lines_.size(); ++lineIndex_) {
    const QStringView line = lines_[lineIndex_];
    if (isBlankLine(line)) continue;
    if (startsAsHeader(line))
      readSection(line);
    else
      readProperty(line);
  }
  if (!script_->Item(clsGeneral::STATE_CONNECTED()))
    throw ParseFailure{
        0, QStringLiteral("The script has no %1 module").arg(clsGeneral::STATE_CONNECTED())};
  return script_;
}

void ScriptFileReader::readSection(QStringView headerLine) {
  // The whole line, any leading spaces included, becomes the module's name.
  const QString header = headerLine.toString();
  if (lineIndex_ + 1 >= lines_.size()) fail(QStringLiteral("The section has no Type line"));
  ++lineIndex_;
  const QStringView kindLine = lines_[lineIndex_];
  const qsizetype firstEquals = kindLine.indexOf(u'=');
  if (firstEquals < 0) fail(QStringLiteral("The Type line holds no \"=\""));
  const qsizetype secondEquals = kindLine.indexOf(u'=', firstEquals + 1);
  // Only the text between the first and the second "=" counts, blanks trimmed. For example "Type=
  // 12 =x" gives "12"; the key before the first "=" is not checked.
  const QString kindText = ValueConversion::trimBlanks(
      kindLine.mid(firstEquals + 1, secondEquals < 0 ? -1 : secondEquals - firstEquals - 1));
  quint8 kind = 0;
  try {
    kind = ValueConversion::toUnsignedByte(kindText);
  } catch (const FlowcoreError&) {
    fail(QStringLiteral("The module type \"%1\" is not a number from 0 to 255").arg(kindText));
  }
  if (script_->Item(header)) {
    // Stepped back so that the reported line is the header's, not the Type line's.
    --lineIndex_;
    fail(QStringLiteral("The module name %1 is used twice").arg(header));
  }
  section_ = script_->Add(header, static_cast<VexaModuleType>(kind));
}

void ScriptFileReader::readProperty(QStringView line) {
  // Split at the first "=", so a value may itself hold "="; the name is not trimmed.
  const qsizetype equals = line.indexOf(u'=');
  if (equals < 0) fail(QStringLiteral("The line holds no \"=\""));
  if (!section_) fail(QStringLiteral("The line stands before the first module"));
  const QStringView name = line.left(equals);
  const QStringView value = line.mid(equals + 1);
  const auto module = section_->getModule();
  // In the common module an AddScript line goes to the module's list of linked scripts, for
  // example "AddScript=sub.ivr", instead of to a property.
  if (section_->ModuleType() == mtCommon && isAddScriptName(name)) {
    if (auto common = std::dynamic_pointer_cast<clsCommon>(module)) {
      common->AddScript(value.toString());
      return;
    }
  }
  // A kind that has no module object cannot take any property line.
  if (!module)
    fail(QStringLiteral("A module of type %1 has no properties").arg(section_->ModuleType()));
  VexaProperty* property = module->Properties().find(name);
  if (!property)
    fail(QStringLiteral("The module %1 has no property \"%2\"").arg(section_->ModuleName(), name));
  property->setValue(value.toString());
}

}  // namespace flowcore
