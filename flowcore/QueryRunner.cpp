#include "QueryRunner.h"

#include <QSqlError>
#include <QSqlQuery>

#include "QueryConnection.h"
#include "ValueConversion.h"

namespace flowcore {

namespace {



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
  // A driver may quote the string it was given; its password never leaves.
  for (const QString& attribute : connectionString.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype equals = attribute.indexOf(u'=');
    const QString key = attribute.left(equals).trimmed().toUpper();
    const QString value = attribute.mid(equals + 1);
    if (equals > 0 && (key == QLatin1String("PWD") || key == QLatin1String("PASSWORD")) &&
        !value.isEmpty())
      error.replace(value, QStringLiteral("****"));
  }
  return error;
}

QueryOutcome QueryRunner::run(const QString& connectionString, const QString& statement,
                              const QVariantList* boundValues) {
  QueryOutcome outcome;
  QueryConnection connection;
  if (!connection.open(connectionString)) {
    outcome.error = withoutSecrets(connection.lastError(), connectionString);
    return outcome;
  }
  QSqlQuery query(connection.database());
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
    outcome.error = withoutSecrets(describe(query.lastError()), connectionString);
    return outcome;
  }
  outcome.executed = true;
  if (isRowReturning(statement)) {
    // Only the first record is ever read, so it is kept and the query
    // finished at once: an unfinished result would hold a lock on the
    // database.
    outcome.rowReturning = true;
    if (query.next()) outcome.firstRecord = query.record();
  }
  query.finish();
  return outcome;
}

}  // namespace flowcore
