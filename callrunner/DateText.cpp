/*
 * Formats dates from letter patterns and reads dates back from text, using the system locale for
 * names and for short and long forms. format() scans the pattern in runs of one letter, compared
 * without case, so "MMMM" and "mmmm" both give the full month name. parse() tries several readings
 * in a fixed order and keeps the first valid one.
 */
#include "DateText.h"

#include <QLocale>

QString DateText::format(const QDate& date, const QString& pattern) {
  const QLocale locale = QLocale::system();
  QString text;
  qsizetype i = 0;
  while (i < pattern.size()) {
    const QChar letter = pattern[i].toLower();
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run].toLower() == letter) ++run;
    if (letter == u'd') {
      if (run == 1)
        text += QString::number(date.day());
      else if (run == 2)
        text += QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0'));
      else if (run == 3)
        text += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
      else
        text += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
    } else if (letter == u'm') {
      if (run == 1)
        text += QString::number(date.month());
      else if (run == 2)
        text += QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0'));
      else if (run == 3)
        text += locale.monthName(date.month(), QLocale::ShortFormat);
      else
        text += locale.monthName(date.month(), QLocale::LongFormat);
    } else if (letter == u'y') {
      // One or two y give the year modulo 100, zero-padded, so 2005 gives 05; three or more give
      // the full year.
      if (run <= 2)
        text += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QChar(u'0'));
      else
        text += QString::number(date.year());
    } else {
      text += pattern.mid(i, run);
    }
    i += run;
  }
  return text;
}

std::optional<QDate> DateText::parse(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QLocale locale = QLocale::system();
  // Order decides ambiguous text: the locale's short form comes before the day/month/year
  // patterns, so in a month-first locale 03/04 with a year reads month first.
  const QDate candidates[] = {
      QDate::fromString(trimmed, Qt::ISODate),
      locale.toDate(trimmed, QLocale::ShortFormat),
      QDate::fromString(trimmed, QStringLiteral("d/M/yyyy")),
      QDate::fromString(trimmed, QStringLiteral("d.M.yyyy")),
      locale.toDate(trimmed, QLocale::LongFormat),
  };
  for (const QDate& date : candidates)
    if (date.isValid()) return date;
  return std::nullopt;
}
