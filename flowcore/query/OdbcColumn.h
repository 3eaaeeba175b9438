#pragma once

#include <sql.h>

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace flowcore {

// One column of a result: its name and type as the driver describes them,
// and its value in the fetched row as the type a query module's readers
// expect: integers as int (qlonglong when they do not fit, and for 64-bit
// columns), decimal and floating point numbers as double, dates, times and
// timestamps as QDate, QTime and QDateTime, binary data as QByteArray,
// anything else as text; a database null as a null value of that type.
class OdbcColumn {
 public:
  // Asks the driver for the column `number` (from 1); false on failure,
  // with the reason in the statement's diagnostic records.
  bool describe(SQLHSTMT statement, SQLUSMALLINT number);

  QString name() const { return name_; }
  QMetaType metaType() const;

  // The value of the fetched row; long values are read piece by piece.
  bool read(QVariant* value) const;

 private:
  bool readWholeNumber(QVariant* value) const;
  bool readText(QVariant* value) const;
  bool readBytes(QVariant* value) const;
  template <typename Struct>
  bool readStruct(SQLSMALLINT valueType, Struct* data, bool* isNull) const;
  bool readDate(QVariant* value) const;
  bool readTime(QVariant* value) const;
  bool readTimestamp(QVariant* value) const;
  bool readDouble(QVariant* value) const;

  SQLHSTMT statement_ = SQL_NULL_HSTMT;
  SQLUSMALLINT number_ = 0;
  QString name_;
  SQLSMALLINT sqlType_ = 0;
  bool unsigned_ = false;
};

}  // namespace flowcore
