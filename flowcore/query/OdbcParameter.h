#pragma once

#include <sql.h>

#include <QString>
#include <QVariant>

namespace flowcore {

// One value bound to a statement's "?" mark, with the buffer ODBC reads it
// from. Text goes as UTF-16 with its exact length in bytes, so that no
// driver sees a terminator as part of it; integers go as 64-bit integers,
// doubles as doubles, a null value as SQL NULL, anything else as its text.
class OdbcParameter {
 public:
  explicit OdbcParameter(const QVariant& value);
  OdbcParameter(const OdbcParameter&) = delete;
  OdbcParameter& operator=(const OdbcParameter&) = delete;

  // Binds the buffer to the parameter `number` (from 1): ODBC keeps its
  // address, so this object must stay in place until the statement ran.
  SQLRETURN bindTo(SQLHSTMT statement, SQLUSMALLINT number);

 private:
  void setText(const QString& text);
  void setInteger(qint64 integer);

  SQLSMALLINT valueType_ = 0;
  SQLSMALLINT parameterType_ = 0;
  SQLULEN columnSize_ = 0;
  SQLLEN lengthOrIndicator_ = 0;
  SQLPOINTER buffer_ = nullptr;
  SQLLEN bufferLength_ = 0;
  qint64 integer_ = 0;
  double number_ = 0;
  QString text_;
};

}  // namespace flowcore
