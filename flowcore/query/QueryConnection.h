#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "QueryTimeouts.h"

namespace flowcore {

class OdbcConnection;

// The database connection of one query module, removed when this object
// ends. A connection string is either an ODBC connection string (it names a
// DRIVER= or a DSN=), connected through the ODBC driver manager within the
// string's connect time-out, or the path of an existing SQLite file, which
// is never created and is opened through QtSql under a connection name no
// other object uses.
class QueryConnection {
 public:
  QueryConnection();
  ~QueryConnection();
  QueryConnection(const QueryConnection&) = delete;
  QueryConnection& operator=(const QueryConnection&) = delete;

  // Drops any previous connection and opens a new one; false on failure,
  // with the reason in lastError().
  bool open(const QString& connectionString);
  void close();

  // The open ODBC connection, or null for an SQLite file.
  OdbcConnection* odbc() const { return odbc_.get(); }
  // Hands the open ODBC connection over, to be kept for later queries.
  std::unique_ptr<OdbcConnection> takeOdbc();
  // The SQLite file's connection.
  QSqlDatabase database() const;

  QString lastError() const { return lastError_; }
  // The last open failed because its connect time-out ran out.
  bool timedOut() const { return timedOut_; }

 private:
  bool openOdbc(const QString& connectionString);
  bool openSqliteFile(const QString& path);
  void remove();

  QString name_;
  bool added_ = false;
  std::unique_ptr<OdbcConnection> odbc_;
  QueryTimeouts timeouts_;
  QString lastError_;
  bool timedOut_ = false;
};

}  // namespace flowcore
