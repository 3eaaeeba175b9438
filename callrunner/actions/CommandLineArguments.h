#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The argument list of a run-program module. The script's own command line
// is split where it has blanks outside double quotes (a quote inside quotes
// is written twice); a placeholder counts as one piece of text wherever it
// stands, blanks in its argument included. Each argument is expanded on its
// own, so what a placeholder inserts (a caller's digits, a database value, a
// folder) stays within the argument it was written in: blanks, quotes or a
// leading "-" in a value never make further arguments or options.
class CommandLineArguments {
 public:
  using Expand = std::function<QString(const QString&)>;

  // The command line split into arguments, placeholders not yet expanded.
  static QStringList split(const QString& commandLine);
  // The split arguments, each expanded. Blanks the author quoted at either
  // end of an argument stay.
  static QStringList expanded(const QString& commandLine, const Expand& expand);

 private:
  static qsizetype placeholderEnd(const QString& text, qsizetype at);
};
