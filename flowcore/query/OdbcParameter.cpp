/*
 * Turns one QVariant into the C type, SQL type, column size, buffer and length that
 * SQLBindParameter needs. The value is stored inside the object, so the buffer address stays valid
 * while it is bound. The constructor picks the kind: null; whole number or bool as a 64-bit
 * integer; unsigned 64-bit only when it fits; float or double as double; everything else as UTF-16
 * text.
 */
#include "OdbcParameter.h"

#include <sqlext.h>

#include <limits>

#include "OdbcText.h"

namespace flowcore {

namespace {

// Longer texts go as long text, which every driver takes at any length
// (SQL Server's wide varchar ends at 4000 characters).
constexpr qsizetype kLongTextChars = 4000;

bool isWholeNumber(int typeId) {
  switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

}  // namespace

OdbcParameter::OdbcParameter(const QVariant& value) {
  const int typeId = value.typeId();
  // A null binds as a VARCHAR of size 1 whose indicator, SQL_NULL_DATA, tells the driver to ignore
  // the buffer.
  if (value.isNull()) {
    valueType_ = SQL_C_CHAR;
    parameterType_ = SQL_VARCHAR;
    columnSize_ = 1;
    lengthOrIndicator_ = SQL_NULL_DATA;
    buffer_ = &integer_;
  } else if (isWholeNumber(typeId) || typeId == QMetaType::Bool) {
    setInteger(value.toLongLong());
  } else if (typeId == QMetaType::ULongLong &&
             value.toULongLong() <= quint64(std::numeric_limits<qint64>::max())) {
    setInteger(qint64(value.toULongLong()));
  } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
    valueType_ = SQL_C_DOUBLE;
    parameterType_ = SQL_DOUBLE;
    // 15 is the number of decimal digits a double holds.
    columnSize_ = 15;
    number_ = value.toDouble();
    buffer_ = &number_;
    bufferLength_ = sizeof number_;
  } else {
    setText(value.toString());
  }
}

void OdbcParameter::setInteger(qint64 integer) {
  valueType_ = SQL_C_SBIGINT;
  parameterType_ = SQL_BIGINT;
  // 19 digits hold any qint64.
  columnSize_ = 19;
  integer_ = integer;
  buffer_ = &integer_;
  bufferLength_ = sizeof integer_;
}

void OdbcParameter::setText(const QString& text) {
  text_ = text;
  valueType_ = SQL_C_WCHAR;
  // Counted in UTF-16 code units: 4,001 units go as SQL_WLONGVARCHAR and 4,000 as SQL_WVARCHAR.
  parameterType_ = text_.size() > kLongTextChars ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
  // A size of 0 is an invalid precision to some drivers, also for "".
  columnSize_ = SQLULEN(qMax<qsizetype>(1, text_.size()));
  buffer_ = OdbcText::of(text_);
  // The length is in bytes without the terminator ("abc" gives 6), and the indicator carries the
  // same length.
  bufferLength_ = SQLLEN(text_.size() * sizeof(SQLWCHAR));
  lengthOrIndicator_ = bufferLength_;
}

SQLRETURN OdbcParameter::bindTo(SQLHSTMT statement, SQLUSMALLINT number) {
  return SQLBindParameter(statement, number, SQL_PARAM_INPUT, valueType_, parameterType_,
                          columnSize_, 0, buffer_, bufferLength_, &lengthOrIndicator_);
}

}  // namespace flowcore
