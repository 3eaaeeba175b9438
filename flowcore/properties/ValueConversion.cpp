/*
 * Converts tagged QVariant values into text, booleans and range-checked integers. Each integer
 * getter passes the value through toNumber, which accepts booleans, numeric tags and numeric text.
 * It then calls roundedInRange, which rounds the number and throws through failConversion when the
 * result falls outside the target type. toText gives the script-file text form, and the error
 * messages also use it to show the value that failed.
 */
#include "ValueConversion.h"

#include <cmath>
#include <limits>
#include <optional>

#include "flowcore/FlowcoreError.h"

namespace flowcore {

namespace {

// Lists the QMetaType ids that count as numbers; Bool is not among them, and each caller handles
// it separately.
bool isNumericType(int typeId) {
  switch (typeId) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

bool isIntegralType(int typeId) {
  return isNumericType(typeId) && typeId != QMetaType::Double && typeId != QMetaType::Float;
}

// The trimmed text must parse fully as a double. Non-finite results are rejected, so they never
// reach the range checks.
std::optional<double> parseNumberText(const QString& text) {
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

[[noreturn]] void failConversion(const QVariant& value, const char* targetName) {
  throw FlowcoreError(FlowcoreError::Kind::Conversion,
                      QStringLiteral("Cannot convert \"%1\" to %2")
                          .arg(ValueConversion::toText(value), QLatin1String(targetName)));
}

}  // namespace

QString ValueConversion::toText(const QVariant& value) {
  const int typeId = value.typeId();
  // An empty value reads as an empty string.
  if (!value.isValid()) return QString();
  if (typeId == QMetaType::QString) return value.toString();
  if (typeId == QMetaType::Bool)
    return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  // ULongLong is printed as unsigned, because values above the qlonglong maximum would not survive
  // toLongLong.
  if (typeId == QMetaType::ULongLong) return QString::number(value.toULongLong());
  if (isIntegralType(typeId)) return QString::number(value.toLongLong());
  // Floating values print with up to 15 significant digits, so 0.1 gives "0.1" and not its full
  // binary expansion.
  if (isNumericType(typeId)) return QString::number(value.toDouble(), 'g', 15);
  return value.toString();
}

double ValueConversion::toNumber(const QVariant& value, const char* targetName) {
  const int typeId = value.typeId();
  // An empty value counts as 0, so converting it never throws.
  if (!value.isValid()) return 0;
  if (typeId == QMetaType::Bool)
    return value.toBool() ? -1 : 0;  // true is -1, as in the file's origin
  if (isNumericType(typeId)) return value.toDouble();
  if (typeId == QMetaType::QString) {
    // Text that is not a number falls through to the throw below.
    if (const auto number = parseNumberText(value.toString())) return *number;
  }
  // Reached for non-numeric text and for any other tag, such as a date; it always throws.
  failConversion(value, targetName);
}

double ValueConversion::roundedInRange(double number, double low, double high,
                                       const QVariant& value, const char* targetName) {
  // For example, 2.5 rounds to 2 and 3.5 to 4, while 255.5 rounds to 256 and so throws for a byte.
  const double rounded = std::nearbyint(number);  // the default mode rounds half to even
  // The range is checked after rounding, so 255.4 still passes as a byte.
  if (rounded < low || rounded > high) failConversion(value, targetName);
  return rounded;
}

bool ValueConversion::toBoolean(const QVariant& value) {
  // The words are matched before numbers, so " true " gives true. Other text goes to toNumber,
  // where "0" gives false, "2" gives true and non-numeric text throws.
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  }
  return toNumber(value, "a boolean") != 0;
}

quint8 ValueConversion::toUnsignedByte(const QVariant& value) {
  const char* target = "an unsigned byte";
  // For example, "12.5" parses to 12.5, rounds to 12 and fits, while a true boolean becomes -1 and
  // throws.
  return static_cast<quint8>(roundedInRange(toNumber(value, target), 0, 255, value, target));
}

qint16 ValueConversion::toShort(const QVariant& value) {
  const char* target = "a 16-bit integer";
  return static_cast<qint16>(roundedInRange(toNumber(value, target),
                                            std::numeric_limits<qint16>::min(),
                                            std::numeric_limits<qint16>::max(), value, target));
}

qint32 ValueConversion::toLong(const QVariant& value) {
  const char* target = "a 32-bit integer";
  return static_cast<qint32>(roundedInRange(toNumber(value, target),
                                            std::numeric_limits<qint32>::min(),
                                            std::numeric_limits<qint32>::max(), value, target));
}

// Scans for an optional sign, ASCII digits and an optional fraction, then converts only that
// prefix. For example, "  -12.5abc" reads as -12, "1e5" reads as 1 because the scan stops at the
// letter, and "abc" reads as 0.
qint16 ValueConversion::toLeadingNumber(const QVariant& value) {
  const QString text = toText(value);
  qsizetype pos = 0;
  while (pos < text.size() && text[pos].isSpace()) ++pos;
  const qsizetype start = pos;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) ++pos;
  const qsizetype digitsStart = pos;
  while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) ++pos;
  qsizetype digitCount = pos - digitsStart;
  if (pos < text.size() && text[pos] == u'.') {
    const qsizetype fractionStart = ++pos;
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) ++pos;
    digitCount += pos - fractionStart;
  }
  // A sign or point with no digit, as in "-" or ".", also gives 0.
  if (digitCount == 0) return 0;
  const double number = text.mid(start, pos - start).toDouble();
  const char* target = "a 16-bit integer";
  // A prefix out of range, such as "40000", throws instead of wrapping.
  return static_cast<qint16>(roundedInRange(number, std::numeric_limits<qint16>::min(),
                                            std::numeric_limits<qint16>::max(), value, target));
}

// Only U+0020 is stripped, unlike QString::trimmed. For example, "\t a " keeps its leading tab and
// gives "\t a".
QString ValueConversion::trimBlanks(QStringView text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first).toString();
}

}  // namespace flowcore
