// Expands texts of 1,000 to 40,000 placeholders as the call server expands a
// prompt, a prompt of mixed kinds and a query statement, and prints the
// processor time of each: expansion must stay linear in the text, since it
// runs on the call server's main thread. For the prompts it also prints the
// longest of the slices the call server expands them in, between which the
// other lines have their turn. Sizes may be given on the command line
// instead ("placeholder_expansion_bench 10000 40000").
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <ctime>

#include "callrunner/placeholders/PlaceholderExpander.h"
#include "callrunner/placeholders/PlaceholderExpansion.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/colIVRS.h"

using namespace flowcore;

namespace {

double processorMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

QString repeated(const QString& piece, int count) {
  QString text;
  text.reserve(piece.size() * count);
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

struct Kind {
  const char* name;
  QString piece;  // placeholders and the text around them
  int placeholdersPerPiece;
  qsizetype (*expand)(PlaceholderExpander&, const QString&);
};

qsizetype expandedPrompt(PlaceholderExpander& expander, const QString& text) {
  return expander.expandPrompt(text).size();
}

// The longest slice of a prompt's expansion, in milliseconds of processor
// time, and the number of slices.
QString slicesOf(const PlaceholderExpander& expander, const QString& text) {
  PlaceholderExpansion expansion(expander, text, PlaceholderExpansion::Finish::LowerCase);
  double longestMs = 0;
  int slices = 0;
  for (bool done = false; !done; ++slices) {
    const double startMs = processorMs();
    done = expansion.advance();
    longestMs = std::max(longestMs, processorMs() - startMs);
  }
  return QStringLiteral("; in %1 slices, the longest %2 ms").arg(slices).arg(longestMs, 0, 'f', 2);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);

  colIVRS script;
  script.Add("[Menu]", mtDigitClass)
      ->getModule()
      ->Properties()
      .Item(ModuleProperty::DigitBuffer)
      .setValue("1234");
  script.Add("[Message]", mtRecordClass)
      ->getModule()
      ->Properties()
      .Item(ModuleProperty::RecordFileName)
      .setValue("/Rec/Call 1.wav");

  QList<int> sizes;
  for (const QString& argument : app.arguments().mid(1)) sizes << argument.toInt();
  if (sizes.isEmpty()) sizes = {1000, 10000, 20000, 40000};

  const Kind kinds[] = {
      {"prompt of @NUM[123] tags", QStringLiteral("@NUM[123] "), 1, expandedPrompt},
      {"prompt of mixed tags",
       QStringLiteral("@VAR[Menu] @NUM[42] @CUR[1234] @DT[DATE] @REC[Message] @apppath[] "), 6,
       expandedPrompt},
      {"statement of @VAR[] values", QStringLiteral("x = '@VAR[Menu]' or "), 1,
       [](PlaceholderExpander& expander, const QString& text) {
         return expander.expandStatement(text).text.size();
       }},
  };
  for (const Kind& kind : kinds) {
    for (const int tags : sizes) {
      const QString text = repeated(kind.piece, tags / kind.placeholdersPerPiece);
      PlaceholderExpander expander(&script, QStringLiteral("/App/Folder"), QDate(2026, 12, 13));
      const double startMs = processorMs();
      const qsizetype expandedSize = kind.expand(expander, text);
      const double elapsedMs = processorMs() - startMs;
      const QString slices =
          kind.expand == expandedPrompt ? slicesOf(expander, text) : QString();
      out << kind.name << ", " << tags << " placeholders (" << text.size() << " characters, "
          << expandedSize << " expanded): " << QString::number(elapsedMs, 'f', 1)
          << " ms of processor time" << slices << Qt::endl;
    }
  }
  return 0;
}
