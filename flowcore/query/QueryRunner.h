#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>

#include "QueryOutcome.h"

namespace flowcore {

class OdbcConnection;

// Runs one query on a connection of the calling thread's own, so that any
// thread may run queries side by side. An SQLite file is opened for each
// query and closed after it; an ODBC connection is kept open by the thread
// for its next query on the same connection string (OdbcConnectionCache).
// Nothing here throws: a failure is an outcome that did not execute. An
// ODBC data source is bounded by the connection string's time-outs
// (QueryTimeouts).
class QueryRunner {
 public:
  // statement's "?" marks take boundValues in order when they are given;
  // without them the statement runs as written.
  static QueryOutcome run(const QString& connectionString, const QString& statement,
                          const QVariantList* boundValues = nullptr);

  // SELECT, or EXEC / EXECUTE followed by a blank, at the start.
  static bool isRowReturning(const QString& statement);

  // A database error's text, never empty.
  static QString describe(const QSqlError& error);

  // error with the connection string's password ("PWD", "Password") put out
  // of sight wherever it stands as a word of its own.
  static QString withoutSecrets(QString error, const QString& connectionString);

 private:
  static QueryOutcome runOnKeptOdbcConnection(const QString& connectionString,
                                              const QString& statement,
                                              const QVariantList* boundValues);
  static QueryOutcome runOnNewConnection(const QString& connectionString,
                                         const QString& statement,
                                         const QVariantList* boundValues);
  static QueryOutcome runOdbc(const OdbcConnection& connection, int statementSeconds,
                              const QString& statement, const QVariantList* boundValues,
                              bool* linkLost = nullptr);
  static QueryOutcome runSqlite(const QSqlDatabase& database, const QString& statement,
                                const QVariantList* boundValues);
};

}  // namespace flowcore
