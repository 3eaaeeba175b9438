/*
 * Reads one ODBC result column into a QVariant. describe records the statement handle, the column
 * number, the name, the SQL type and the signedness. metaType maps the SQL type to a Qt type, and
 * read uses that type to pick a reader built on SQLGetData. Fixed-size values come through
 * readStruct in one call, while text and binary values are pulled in kPieceBytes pieces until the
 * driver reports the end. describe sets the handle and column number that every reader uses, so it
 * comes before read.
 */
#include "OdbcColumn.h"

#include <sqlext.h>

#include <QByteArray>
#include <QDateTime>
#include <limits>
#include <vector>

#include "OdbcText.h"

namespace flowcore {

namespace {

// The size of one piece of a long text or binary value.
constexpr SQLLEN kPieceBytes = 8192;

// A piece is cut short when the driver cannot tell the total (SQL_NO_TOTAL) or reports more bytes
// than the buffer could take.
bool isTruncatedPiece(SQLLEN indicator, SQLLEN usableBytes) {
  return indicator == SQL_NO_TOTAL || indicator > usableBytes;
}

}  // namespace

bool OdbcColumn::describe(SQLHSTMT statement, SQLUSMALLINT number) {
  statement_ = statement;
  number_ = number;
  // 256 code units is a first guess; the length the driver reports decides whether a second call
  // is needed.
  std::vector<SQLWCHAR> name(256);
  SQLSMALLINT nameLength = 0;
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
  SQLSMALLINT nullable = 0;
  SQLRETURN rc = SQLDescribeColW(statement, number, name.data(), SQLSMALLINT(name.size()),
                                 &nameLength, &sqlType_, &size, &digits, &nullable);
  // The reported length excludes the terminator, so a length equal to the buffer size means the
  // name was cut. The buffer then grows to length+1 and the column is described again.
  if (SQL_SUCCEEDED(rc) && nameLength >= SQLSMALLINT(name.size())) {
    name.resize(nameLength + 1);
    rc = SQLDescribeColW(statement, number, name.data(), SQLSMALLINT(name.size()), &nameLength,
                         &sqlType_, &size, &digits, &nullable);
  }
  if (!SQL_SUCCEEDED(rc)) return false;
  // The length is capped at the buffer size minus its terminator, in case the driver reports more
  // than it wrote.
  name_ = OdbcText::from(name.data(), qMin<qsizetype>(nameLength, name.size() - 1));
  // The attribute comes back through the numeric pointer; if the call fails, unsigned_ keeps its
  // previous value.
  SQLLEN isUnsigned = SQL_FALSE;
  if (SQL_SUCCEEDED(
          SQLColAttributeW(statement, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
    unsigned_ = isUnsigned == SQL_TRUE;
  return true;
}

QMetaType OdbcColumn::metaType() const {
  switch (sqlType_) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
      // SQL_BIT and the smaller integer types all map to int.
      return QMetaType::fromType<int>();
    case SQL_BIGINT:
      return QMetaType::fromType<qlonglong>();
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
      return QMetaType::fromType<double>();
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return QMetaType::fromType<QTime>();
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return QMetaType::fromType<QDateTime>();
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return QMetaType::fromType<QByteArray>();
    default:
      // Character types and any type not listed above are read as text.
      return QMetaType::fromType<QString>();
  }
}

bool OdbcColumn::read(QVariant* value) const {
  switch (metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
      return readWholeNumber(value);
    case QMetaType::Double:
      return readDouble(value);
    case QMetaType::QDate:
      return readDate(value);
    case QMetaType::QTime:
      return readTime(value);
    case QMetaType::QDateTime:
      return readTimestamp(value);
    case QMetaType::QByteArray:
      return readBytes(value);
    default:
      return readText(value);
  }
}

template <typename Struct>
bool OdbcColumn::readStruct(SQLSMALLINT valueType, Struct* data, bool* isNull) const {
  SQLLEN indicator = 0;
  const SQLRETURN rc = SQLGetData(statement_, number_, valueType, data, sizeof *data, &indicator);
  if (!SQL_SUCCEEDED(rc)) return false;
  *isNull = indicator == SQL_NULL_DATA;
  return true;
}

bool OdbcColumn::readWholeNumber(QVariant* value) const {
  bool isNull = false;
  // Only unsigned 64-bit columns need SQL_C_UBIGINT; every other whole-number column is read as
  // signed 64-bit.
  if (unsigned_ && sqlType_ == SQL_BIGINT) {
    SQLUBIGINT number = 0;
    if (!readStruct(SQL_C_UBIGINT, &number, &isNull)) return false;
    // For example, 9223372036854775807 stays qlonglong, while 9223372036854775808 becomes
    // qulonglong.
    if (isNull)
      *value = QVariant(metaType());
    else if (number <= SQLUBIGINT(std::numeric_limits<qlonglong>::max()))
      *value = qlonglong(number);
    else
      *value = qulonglong(number);
    return true;
  }
  SQLBIGINT number = 0;
  if (!readStruct(SQL_C_SBIGINT, &number, &isNull)) return false;
  // fitsInt guards the int case: a value from a column that is not BIGINT but does not fit in int
  // still comes back as qlonglong, without wrapping.
  const bool fitsInt =
      number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
  if (isNull)
    *value = QVariant(metaType());
  else if (sqlType_ != SQL_BIGINT && fitsInt)
    *value = int(number);
  else
    *value = qlonglong(number);
  return true;
}

bool OdbcColumn::readDouble(QVariant* value) const {
  double number = 0;
  bool isNull = false;
  // A null becomes a null QVariant of the column's Qt type, so the caller still sees which type
  // the column holds.
  if (!readStruct(SQL_C_DOUBLE, &number, &isNull)) return false;
  *value = isNull ? QVariant(metaType()) : QVariant(number);
  return true;
}

bool OdbcColumn::readDate(QVariant* value) const {
  SQL_DATE_STRUCT date{};
  bool isNull = false;
  if (!readStruct(SQL_C_TYPE_DATE, &date, &isNull)) return false;
  *value = isNull ? QVariant(metaType()) : QVariant(QDate(date.year, date.month, date.day));
  return true;
}

bool OdbcColumn::readTime(QVariant* value) const {
  SQL_TIME_STRUCT time{};
  bool isNull = false;
  if (!readStruct(SQL_C_TYPE_TIME, &time, &isNull)) return false;
  *value = isNull ? QVariant(metaType()) : QVariant(QTime(time.hour, time.minute, time.second));
  return true;
}

bool OdbcColumn::readTimestamp(QVariant* value) const {
  SQL_TIMESTAMP_STRUCT stamp{};
  bool isNull = false;
  if (!readStruct(SQL_C_TYPE_TIMESTAMP, &stamp, &isNull)) return false;
  // A null gives a null QDateTime. Otherwise the nanosecond fraction is divided down to
  // milliseconds, QTime's finest unit, so 123456789 ns gives 123 ms.
  if (isNull) {
    *value = QVariant(metaType());
    return true;
  }
  // The fraction is in nanoseconds.
  *value = QDateTime(QDate(stamp.year, stamp.month, stamp.day),
                     QTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000)));
  return true;
}

bool OdbcColumn::readText(QVariant* value) const {
  // A piece that does not hold the rest of the text ends in a terminator,
  // which takes the last code unit of the buffer.
  std::vector<SQLWCHAR> piece(kPieceBytes / sizeof(SQLWCHAR));
  // With a 2-byte SQLWCHAR, for example, the buffer holds 4096 code units, 4095 of them text, so
  // usableBytes is 8190.
  const SQLLEN usableBytes = kPieceBytes - SQLLEN(sizeof(SQLWCHAR));
  QString text;
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc =
        SQLGetData(statement_, number_, SQL_C_WCHAR, piece.data(), kPieceBytes, &indicator);
    // SQL_NO_DATA after a cut piece means the whole value has been read; if it comes on the first
    // call, the value is an empty string.
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return false;
    if (indicator == SQL_NULL_DATA) {
      *value = QVariant(metaType());
      return true;
    }
    const bool truncated = isTruncatedPiece(indicator, usableBytes);
    // A complete piece holds indicator bytes of text, and dividing by the code-unit size gives the
    // number of units to append.
    text += OdbcText::from(piece.data(),
                           (truncated ? usableBytes : indicator) / SQLLEN(sizeof(SQLWCHAR)));
    if (!truncated) break;
  }
  // Some drivers count a terminator of their own into the text.
  if (text.endsWith(QChar(u'\0'))) text.chop(1);
  *value = text;
  return true;
}

bool OdbcColumn::readBytes(QVariant* value) const {
  // Binary pieces carry no terminator, so the whole buffer is usable and the truncation test
  // compares against kPieceBytes itself.
  QByteArray piece(kPieceBytes, Qt::Uninitialized);
  QByteArray bytes;
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc =
        SQLGetData(statement_, number_, SQL_C_BINARY, piece.data(), kPieceBytes, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return false;
    if (indicator == SQL_NULL_DATA) {
      *value = QVariant(metaType());
      return true;
    }
    const bool truncated = isTruncatedPiece(indicator, kPieceBytes);
    // A cut piece filled the whole buffer; a complete piece holds exactly indicator bytes.
    bytes.append(piece.constData(), truncated ? kPieceBytes : indicator);
    if (!truncated) break;
  }
  *value = bytes;
  return true;
}

}  // namespace flowcore
