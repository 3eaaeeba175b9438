/*
 * Splits a run-program module's command line into arguments and expands each argument on its own,
 * keeping blanks that were quoted at its ends.
 */
#include "CommandLineArguments.h"

// "@" + letters + "[" ... "]": the end of a placeholder starting at `at`
// (one past its "]"), or -1 when none starts there.
qsizetype CommandLineArguments::placeholderEnd(const QString& text, qsizetype at) {
  if (text[at] != u'@') return -1;
  qsizetype i = at + 1;
  while (i < text.size() && text[i].isLetter()) ++i;
  // A placeholder needs at least one letter between "@" and "[", so "@[x]" or "a@b" is plain text.
  if (i == at + 1 || i >= text.size() || text[i] != u'[') return -1;
  // The first "]" after the "[" ends the placeholder, so its argument cannot hold a "]".
  const qsizetype close = text.indexOf(u']', i);
  return close < 0 ? -1 : close + 1;
}

QStringList CommandLineArguments::split(const QString& commandLine) {
  QStringList arguments;
  QString current;
  bool inArgument = false;
  bool quoted = false;
  for (qsizetype i = 0; i < commandLine.size();) {
    const QChar c = commandLine[i];
    if (const qsizetype end = placeholderEnd(commandLine, i); end > 0) {
      current += commandLine.mid(i, end - i);
      inArgument = true;
      i = end;
    } else if (c == u'"') {
      // Inside quotes a doubled quote gives one literal quote: "a ""b"" c" yields the single
      // argument a "b" c.
      if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == u'"') {
        current += c;
        ++i;
      } else {
        quoted = !quoted;
      }
      // A quote marks an argument even with nothing between the quotes, so "" gives one empty
      // argument.
      inArgument = true;
      ++i;
    } else if (c.isSpace() && !quoted) {
      if (inArgument) arguments << current;
      current.clear();
      inArgument = false;
      ++i;
    } else {
      current += c;
      inArgument = true;
      ++i;
    }
  }
  if (inArgument) arguments << current;
  return arguments;
}

QStringList CommandLineArguments::expanded(const QString& commandLine, const Expand& expand) {
  QStringList arguments;
  for (const QString& argument : split(commandLine)) {
    // Expansion trims blanks at both ends; those the author quoted stay.
    qsizetype leading = 0;
    while (leading < argument.size() && argument[leading] == u' ') ++leading;
    qsizetype trailing = 0;
    // Bounded by size minus leading so an all-blank argument is not counted twice: "   " gives
    // leading 3 and trailing 0.
    while (trailing < argument.size() - leading && argument[argument.size() - 1 - trailing] == u' ')
      ++trailing;
    arguments << QString(leading, u' ') + expand(argument) + QString(trailing, u' ');
  }
  return arguments;
}
