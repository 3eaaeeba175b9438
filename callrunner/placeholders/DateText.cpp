/*
 * Formats dates by its own pattern letters, turns QVariant dates and times into locale text, and
 * parses date text by trying a fixed list of formats in turn. The locale's short date format is
 * widened to four-digit years and its long time format loses its zone, and parse tries these same
 * composed formats under the default locale.
 */
#include "DateText.h"

#include <QDateTime>
#include <QLocale>

QString DateText::format(const QDate& date, const QString& pattern) {
  const QLocale locale;  // the system's, unless the program set another
  QString text;
  qsizetype i = 0;
  while (i < pattern.size()) {
    // Letters match without regard to case, and each run of one letter is taken whole, e.g. "dd"
    // for day 5 gives "05" and "ddd" the short weekday name.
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
      // One or two y give the year's last two digits zero-padded, so a year ending in 07 gives
      // "07"; three or more give the full year.
      if (run <= 2)
        text += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QChar(u'0'));
      else
        text += QString::number(date.year());
    } else {
      // Any other run, separators included, is copied as it is; this format has no quoting.
      text += pattern.mid(i, run);
    }
    i += run;
  }
  return text;
}

std::optional<QDate> DateText::parse(const QString& text) {
  const QString trimmed = text.trimmed();
  // Blank text gives no date rather than an invalid QDate.
  if (trimmed.isEmpty()) return std::nullopt;
  const QLocale locale;  // the system's, unless the program set another
  // Tried in order and the first valid result wins, so ISO text comes first and the locale's day
  // and month order is tried before the fixed d/M/yyyy form.
  const QDate candidates[] = {
      QDate::fromString(trimmed, Qt::ISODate),
      locale.toDate(trimmed, shortDateFormat(locale)),
      locale.toDateTime(trimmed, shortDateFormat(locale) + u' ' + longTimeFormat(locale)).date(),
      locale.toDate(trimmed, QLocale::ShortFormat),
      QDate::fromString(trimmed, QStringLiteral("d/M/yyyy")),
      QDate::fromString(trimmed, QStringLiteral("d.M.yyyy")),
      locale.toDate(trimmed, QLocale::LongFormat),
  };
  for (const QDate& date : candidates)
    if (date.isValid()) return date;
  return std::nullopt;
}

namespace {

// The format with each unquoted run of one pattern letter passed through
// `change` (which gets the run and answers its replacement); quoted text is
// kept as it is.
template <typename Change>
QString withRuns(const QString& format, Change change) {
  QString out;
  qsizetype i = 0;
  while (i < format.size()) {
    if (format[i] == u'\'') {
      // An unclosed quote runs to the end of the format and is kept whole.
      const qsizetype end = format.indexOf(u'\'', i + 1);
      const qsizetype stop = end < 0 ? format.size() : end + 1;
      out += format.mid(i, stop - i);
      i = stop;
      continue;
    }
    qsizetype run = 1;
    while (i + run < format.size() && format[i + run] == format[i]) ++run;
    out += change(format.mid(i, run));
    i += run;
  }
  return out;
}

}  // namespace

QString DateText::shortDateFormat(const QLocale& locale) {
  return withRuns(locale.dateFormat(QLocale::ShortFormat), [](const QString& run) {
    // A y run shorter than four becomes yyyy, e.g. "d/M/yy" becomes "d/M/yyyy", so years are
    // written with four digits.
    return run.startsWith(u'y') && run.size() < 4 ? QStringLiteral("yyyy") : run;
  });
}

QString DateText::longTimeFormat(const QLocale& locale) {
  const QString withoutZone =
      withRuns(locale.timeFormat(QLocale::LongFormat),
               [](const QString& run) { return run.startsWith(u't') ? QString() : run; });
  return withoutZone.trimmed();
}

std::optional<QString> DateText::fromValue(const QVariant& value, const QLocale& locale) {
  switch (value.typeId()) {
    case QMetaType::QDate:
      return locale.toString(value.toDate(), shortDateFormat(locale));
    case QMetaType::QTime:
      return locale.toString(value.toTime(), longTimeFormat(locale));
    case QMetaType::QDateTime: {
      const QDateTime moment = value.toDateTime();
      const QString date = locale.toString(moment.date(), shortDateFormat(locale));
      // A date-time at exactly midnight is written as its date alone.
      if (moment.time() == QTime(0, 0)) return date;
      return date + u' ' + locale.toString(moment.time(), longTimeFormat(locale));
    }
    default:
      // Any other type is not a date or time, so the caller gets no text.
      return std::nullopt;
  }
}
