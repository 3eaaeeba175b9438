#pragma once

#include <QString>

// The caller number as the call record keeps it: a text that reads as a
// whole number is written as that number, without leading zeros; any other
// text stays as it is.
//
// The number comes from the caller's own SIP message: it is cut to
// kMaxLength characters and loses its bidirectional controls, so that a
// hostile caller can neither flood the logs and the call log nor turn the
// text around where it is shown.
class CallerIdText {
 public:
  static constexpr qsizetype kMaxLength = 256;

  static QString format(const QString& callerNumber);

 private:
  static QString sanitize(const QString& callerNumber);
  static bool isBidiControl(char32_t codePoint);
};
