#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// Dates as prompts write them: patterns of d, m and y ("mmmm, dd, yyyy"),
// other characters copied; and dates and times from a database as the
// system's regional forms write them. The locale is the program's (the
// system's, unless the program set another).
class DateText {
 public:
  // d dd ddd dddd (day, weekday short/full), m mm mmm mmmm (month number,
  // short/full name), yy yyyy (year); any other character is copied.
  static QString format(const QDate& date, const QString& pattern);
  // A date written as ISO (2026-12-13), in the system's short form (as
  // fromValue writes it, a time after it allowed), or as day/month/year;
  // nothing when the text is not a date.
  static std::optional<QDate> parse(const QString& text);

  // A date, time or timestamp (a database value) as text in the system's
  // regional forms: the short date, the long time, or the date and the time
  // separated by a blank, the time left out at midnight ("12/14/2026
  // 10:00:00 AM" in the United States, "14 Dec 2026" in the C locale).
  // Nothing for a value of any other type.
  static std::optional<QString> fromValue(const QVariant& value, const QLocale& locale = QLocale());

  // The locale's short date form with the year in four digits, so that the
  // text reads back as the same date (a two-digit 26 would be taken as 1926).
  static QString shortDateFormat(const QLocale& locale);
  // The locale's long time form without a time zone.
  static QString longTimeFormat(const QLocale& locale);
};
