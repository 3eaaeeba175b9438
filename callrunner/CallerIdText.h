#pragma once

#include <QString>

// The caller number as the call record keeps it: a text that reads as a
// whole number is written as that number, without leading zeros; any other
// text stays as it is.
class CallerIdText {
 public:
  static QString format(const QString& callerNumber);
};
