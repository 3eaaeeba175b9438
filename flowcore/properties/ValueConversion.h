#pragma once

#include <QString>
#include <QVariant>

namespace flowcore {

// Turns the tagged values of a property bag into the types the typed getters
// return. Values read from a script file are text ("True", "12"), values set
// in code keep their own tag, so every conversion accepts both. A value that
// cannot be converted throws FlowcoreError (Conversion). An empty (invalid)
// value reads as "", false or 0.
class ValueConversion {
 public:
  // Text as a script file holds it: booleans as "True"/"False", numbers in
  // decimal, strings as they are.
  static QString toText(const QVariant& value);

  // A boolean as is, a number as "not 0", the words "True"/"False" in any
  // letter case, or a number written as text.
  static bool toBoolean(const QVariant& value);

  // A number, or a number written as text, rounded half to even and checked
  // against the range of the result type.
  static quint8 toUnsignedByte(const QVariant& value);
  static qint16 toShort(const QVariant& value);
  static qint32 toLong(const QVariant& value);

  // The decimal number at the start of the value's text (blanks before it
  // skipped, 0 when the text does not start with one), rounded half to even.
  static qint16 toLeadingNumber(const QVariant& value);

  // The text without the blanks (spaces only, not tabs or line breaks) at
  // both ends, as script texts are trimmed.
  static QString trimBlanks(QStringView text);

 private:
  static double toNumber(const QVariant& value, const char* targetName);
  static double roundedInRange(double number, double low, double high, const QVariant& value,
                               const char* targetName);
};

}  // namespace flowcore
