#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Dates as prompts write them: patterns of d, m and y ("mmmm, dd, yyyy"),
// other characters copied.
class DateText {
 public:
  // d dd ddd dddd (day, weekday short/full), m mm mmm mmmm (month number,
  // short/full name), yy yyyy (year); any other character is copied.
  static QString format(const QDate& date, const QString& pattern);
  // A date written as ISO (2026-12-13), in the system's short form, or as
  // day/month/year; nothing when the text is not a date.
  static std::optional<QDate> parse(const QString& text);
};
