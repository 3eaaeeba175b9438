#include "QueryRunner.h"

#include <QSqlQuery>

#include "OdbcConnection.h"
#include "OdbcConnectionCache.h"
#include "OdbcConnectionString.h"
#include "OdbcStatement.h"
#include "QueryConnection.h"
#include "QueryTimeouts.h"
#include "flowcore/properties/ValueConversion.h"

namespace flowcore {

namespace {

QueryOutcome notOpened(const QueryConnection& connection) {
  QueryOutcome outcome;
  outcome.error = connection.lastError();
  outcome.timedOut = connection.timedOut();
  return outcome;
}

bool isWordCharacter(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

// Whether secret, found at `at` in text, stands as itself rather than inside
// a longer word: an end of it that is a word character must not touch
// another one ("x" in "PWD=x;" or "'x'", not in "expired").
bool standsAlone(const QString& text, qsizetype at, const QString& secret) {
  const qsizetype end = at + secret.size();
  const bool openStart = !isWordCharacter(secret.front()) || at == 0 ||
                         !isWordCharacter(text[at - 1]);
  const bool openEnd = !isWordCharacter(secret.back()) || end == text.size() ||
                       !isWordCharacter(text[end]);
  return openStart && openEnd;
}

QString masked(const QString& text, const QString& secret) {
  QString result;
  qsizetype copied = 0;
  for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
    if (at < copied || !standsAlone(text, at, secret)) continue;
    result += QStringView(text).mid(copied, at - copied);
    result += QStringLiteral("****");
    copied = at + secret.size();
  }
  result += QStringView(text).mid(copied);
  return result;
}

}  // namespace

QString QueryRunner::describe(const QSqlError& error) {
  const QString text = error.text().trimmed();
  return text.isEmpty() ? QStringLiteral("The database gave no reason") : text;
}

bool QueryRunner::isRowReturning(const QString& statement) {
  const QString text = ValueConversion::trimBlanks(statement);
  return text.left(6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
         text.left(5).compare(QLatin1String("EXEC "), Qt::CaseInsensitive) == 0 ||
         text.left(8).compare(QLatin1String("EXECUTE "), Qt::CaseInsensitive) == 0;
}

QString QueryRunner::withoutSecrets(QString error, const QString& connectionString) {
  // A driver may quote the string it was given; its password never leaves,
  // neither as written nor as the driver read it out of its braces. It is
  // masked where it stands as itself: a short password's characters inside
  // the words of the reason ("x" in "expired") are left alone.
  for (const auto& attribute : OdbcConnectionString::attributes(connectionString)) {
    const QString key = OdbcConnectionString::normalizedKey(attribute.key);
    if (key != QLatin1String("PWD") && key != QLatin1String("PASSWORD")) continue;
    for (const QString& secret : {attribute.value, attribute.value.trimmed(),
                                  OdbcConnectionString::unbraced(attribute.value)})
      if (!secret.isEmpty()) error = masked(error, secret);
  }
  return error;
}

QueryOutcome QueryRunner::run(const QString& connectionString, const QString& statement,
                              const QVariantList* boundValues) {
  QueryOutcome outcome = OdbcConnectionString::isOdbc(connectionString)
                             ? runOnKeptOdbcConnection(connectionString, statement, boundValues)
                             : runOnNewConnection(connectionString, statement, boundValues);
  outcome.error = withoutSecrets(outcome.error, connectionString);
  return outcome;
}

QueryOutcome QueryRunner::runOnKeptOdbcConnection(const QString& connectionString,
                                                  const QString& statement,
                                                  const QVariantList* boundValues) {
  OdbcConnectionCache& cache = OdbcConnectionCache::forThisThread();
  const int statementSeconds = QueryTimeouts::from(connectionString).statementSeconds;
  if (std::unique_ptr<OdbcConnection> kept = cache.take(connectionString)) {
    bool linkLost = false;
    QueryOutcome outcome = runOdbc(*kept, statementSeconds, statement, boundValues, &linkLost);
    // A connection the server dropped while it was kept (a restart, an
    // idle limit) is replaced. Only a query that reads is run again on the
    // new one: whether a change reached the server before the link went is
    // not known, and it must not be made twice.
    if (!linkLost || !isRowReturning(statement)) {
      if (outcome.executed) cache.keep(connectionString, std::move(kept));
      return outcome;
    }
  }
  QueryConnection connection;
  if (!connection.open(connectionString)) return notOpened(connection);
  QueryOutcome outcome = runOdbc(*connection.odbc(), statementSeconds, statement, boundValues);
  // Only a connection that has just served a statement is known to be sound.
  if (outcome.executed) cache.keep(connectionString, connection.takeOdbc());
  return outcome;
}

QueryOutcome QueryRunner::runOnNewConnection(const QString& connectionString,
                                             const QString& statement,
                                             const QVariantList* boundValues) {
  QueryConnection connection;
  if (!connection.open(connectionString)) return notOpened(connection);
  return runSqlite(connection.database(), statement, boundValues);
}

QueryOutcome QueryRunner::runOdbc(const OdbcConnection& connection, int statementSeconds,
                                  const QString& statement, const QVariantList* boundValues,
                                  bool* linkLost) {
  QueryOutcome outcome;
  OdbcStatement odbc(connection);
  odbc.setTimeout(statementSeconds);
  const bool executed = boundValues
                            ? odbc.prepare(statement) && odbc.bind(*boundValues) && odbc.execute()
                            : odbc.executeDirect(statement);
  // Only the first record is ever read, so it is kept and the statement
  // freed at once: an unfinished result would hold a lock on the database.
  if (executed && isRowReturning(statement)) {
    outcome.rowReturning = true;
    outcome.executed = odbc.readFirstRow(&outcome.firstRecord);
  } else {
    outcome.executed = executed;
  }
  if (!outcome.executed) {
    outcome.rowReturning = false;
    outcome.error = odbc.lastError();
    outcome.timedOut = odbc.timedOut();
    if (linkLost) *linkLost = odbc.linkLost();
  }
  return outcome;
}

QueryOutcome QueryRunner::runSqlite(const QSqlDatabase& database, const QString& statement,
                                    const QVariantList* boundValues) {
  QueryOutcome outcome;
  QSqlQuery query(database);
  query.setForwardOnly(true);
  bool executed = false;
  if (boundValues) {
    executed = query.prepare(statement);
    for (const QVariant& value : *boundValues) query.addBindValue(value);
    executed = executed && query.exec();
  } else {
    executed = query.exec(statement);
  }
  if (!executed) {
    outcome.error = describe(query.lastError());
    return outcome;
  }
  outcome.executed = true;
  if (isRowReturning(statement)) {
    outcome.rowReturning = true;
    if (query.next()) outcome.firstRecord = query.record();
  }
  query.finish();
  return outcome;
}

}  // namespace flowcore
