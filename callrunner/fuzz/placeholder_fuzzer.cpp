// Feeds arbitrary script texts and values to the placeholder expander: it
// must never crash or loop, and a statement must bind every value it was
// given a place for.
#include <cstdlib>

#include "callrunner/placeholders/PlaceholderExpander.h"
#include "callrunner/placeholders/PlaceholderExpansion.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/colIVRS.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first NUL splits the input: a script text, then a value that the
  // modules [A] (digits) and [R] (a recording's path) hold.
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype split = bytes.indexOf('\0');
  const QString text = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
  const QString value = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));

  flowcore::colIVRS script;
  script.Add("[A]", flowcore::mtNumberClass)
      ->getModule()
      ->Properties()
      .Item(flowcore::ModuleProperty::DigitBuffer)
      .setValue(value);
  script.Add("[R]", flowcore::mtRecordClass)
      ->getModule()
      ->Properties()
      .Item(flowcore::ModuleProperty::RecordFileName)
      .setValue(value);

  PlaceholderExpander expander(&script, QStringLiteral("/app/folder"), QDate(2026, 12, 14));
  expander.ReplacePlaceholders(text);
  const QString prompt = expander.expandPrompt(text);
  // The call server expands a prompt in slices: the same text however cut.
  PlaceholderExpansion expansion(expander, text, PlaceholderExpansion::Finish::LowerCase);
  while (!expansion.advance(1)) {
  }
  require(expansion.text() == prompt);
  const SqlStatement statement = expander.expandStatement(text);
  require(statement.values.size() <= statement.text.count(u'?'));
  return 0;
}
