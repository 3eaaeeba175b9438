#pragma once

#include <QSqlDatabase>
#include <QString>

namespace flowcore {

// The database connection of one query module, under a connection name no
// other object uses, removed when this object ends. A connection string is
// either an ODBC connection string (it names a DRIVER= or a DSN=) or the
// path of an existing SQLite file, which is never created.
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

  QSqlDatabase database() const;
  QString lastError() const { return lastError_; }

 private:
  void configureOdbc(QSqlDatabase& database, const QString& connectionString);
  void configureSqliteFile(QSqlDatabase& database, const QString& path);
  void remove();

  QString name_;
  bool added_ = false;
  QString lastError_;
};

}  // namespace flowcore
