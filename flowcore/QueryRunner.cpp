/*
 * Runs one statement on a connection opened for that call alone and reports the result as a
 * QueryOutcome: whether it executed, whether it returns rows, its first record, an error text and
 * whether it timed out. run opens the connection, then takes the ODBC path when the connection
 * offers an ODBC handle and the Qt SQL path otherwise. Both paths read at most the first record
 * and release the statement before returning. Every error text passes through withoutSecrets
 * before it leaves.
 */
#include "QueryRunner.h"

#include <QSqlQuery>

#include "OdbcConnectionString.h"
#include "OdbcStatement.h"
#include "QueryConnection.h"
#include "ValueConversion.h"

namespace flowcore {

// Falls back to a fixed sentence when the driver's text is empty or only whitespace, so a failure
// always carries a reason.
QString QueryRunner::describe(const QSqlError& error) {
  const QString text = error.text().trimmed();
  return text.isEmpty() ? QStringLiteral("The database gave no reason") : text;
}

// Only the first word counts, compared without case: "select id from t" and "exec proc" match,
// while "EXEC" alone does not, because the trailing space is part of the test.
bool QueryRunner::isRowReturning(const QString& statement) {
  const QString text = ValueConversion::trimBlanks(statement);
  return text.left(6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
         text.left(5).compare(QLatin1String("EXEC "), Qt::CaseInsensitive) == 0 ||
         text.left(8).compare(QLatin1String("EXECUTE "), Qt::CaseInsensitive) == 0;
}

QString QueryRunner::withoutSecrets(QString error, const QString& connectionString) {
  // A driver may quote the string it was given; its password never leaves,
  // neither as written nor as the driver read it out of its braces.
  for (const auto& attribute : OdbcConnectionString::attributes(connectionString)) {
    const QString key = OdbcConnectionString::normalizedKey(attribute.key);
    if (key != QLatin1String("PWD") && key != QLatin1String("PASSWORD")) continue;
    // Three forms of each PWD or PASSWORD value are masked: as written, trimmed and without
    // braces. A value written "{a;b}" therefore also hides "a;b". Empty forms are skipped.
    for (const QString& secret : {attribute.value, attribute.value.trimmed(),
                                  OdbcConnectionString::unbraced(attribute.value)})
      if (!secret.isEmpty()) error.replace(secret, QStringLiteral("****"));
  }
  return error;
}

QueryOutcome QueryRunner::run(const QString& connectionString, const QString& statement,
                              const QVariantList* boundValues) {
  // The connection lives only for this call; it is destroyed, and its connection removed, when run
  // returns.
  QueryConnection connection;
  QueryOutcome outcome;
  // A failed open reports the connection's own error and timeout state, and the outcome stays not
  // executed.
  if (!connection.open(connectionString)) {
    outcome.error = connection.lastError();
    outcome.timedOut = connection.timedOut();
  } else if (connection.odbc()) {
    outcome =
        runOdbc(*connection.odbc(), connection.timeouts().statementSeconds, statement, boundValues);
  } else {
    outcome = runSqlite(connection.database(), statement, boundValues);
  }
  // Masking is applied on every path, so an open failure is cleaned as well as an execution
  // failure.
  outcome.error = withoutSecrets(outcome.error, connectionString);
  return outcome;
}

QueryOutcome QueryRunner::runOdbc(const OdbcConnection& connection, int statementSeconds,
                                  const QString& statement, const QVariantList* boundValues) {
  QueryOutcome outcome;
  OdbcStatement odbc(connection);
  odbc.setTimeout(statementSeconds);
  // With bound values the statement is prepared, bound and executed, stopping at the first step
  // that fails; without them it is executed directly.
  const bool executed = boundValues
                            ? odbc.prepare(statement) && odbc.bind(*boundValues) && odbc.execute()
                            : odbc.executeDirect(statement);
  // Only the first record is ever read, so it is kept and the statement
  // freed at once: an unfinished result would hold a lock on the database.
  if (executed && isRowReturning(statement)) {
    outcome.rowReturning = true;
    // For a row statement, success also requires the first-row read to succeed.
    outcome.executed = odbc.readFirstRow(&outcome.firstRecord);
  } else {
    outcome.executed = executed;
  }
  // Any failure, including a failed first-row read, clears rowReturning, so a caller never sees a
  // row result from a failed run.
  if (!outcome.executed) {
    outcome.rowReturning = false;
    outcome.error = odbc.lastError();
    outcome.timedOut = odbc.timedOut();
  }
  return outcome;
}

QueryOutcome QueryRunner::runSqlite(const QSqlDatabase& database, const QString& statement,
                                    const QVariantList* boundValues) {
  QueryOutcome outcome;
  QSqlQuery query(database);
  // Forward-only, because at most one record is ever read.
  query.setForwardOnly(true);
  bool executed = false;
  if (boundValues) {
    executed = query.prepare(statement);
    // Values are bound even when prepare failed; exec runs only if prepare succeeded.
    for (const QVariant& value : *boundValues) query.addBindValue(value);
    executed = executed && query.exec();
  } else {
    executed = query.exec(statement);
  }
  // Returns with executed and rowReturning still false, and the driver's reason in error.
  if (!executed) {
    outcome.error = describe(query.lastError());
    return outcome;
  }
  outcome.executed = true;
  if (isRowReturning(statement)) {
    outcome.rowReturning = true;
    // An empty result leaves firstRecord empty while rowReturning is true, which tells an empty
    // SELECT apart from a statement that returns no rows.
    if (query.next()) outcome.firstRecord = query.record();
  }
  // Releases the result so the database holds nothing open past this call.
  query.finish();
  return outcome;
}

}  // namespace flowcore
