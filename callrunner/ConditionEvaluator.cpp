#include "ConditionEvaluator.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <exception>

#include "CallLogWriter.h"
#include "ValueConversion.h"

namespace {

QString nextConnectionName() {
  static std::atomic<quint64> counter{0};
  return QStringLiteral("callrunner-condition-%1").arg(counter.fetch_add(1) + 1);
}

QString errorText(const QSqlError& error) {
  const QString text = error.text().trimmed();
  return text.isEmpty() ? QStringLiteral("The database gave no reason") : text;
}

void openCallLog(QSqlDatabase& database, const QString& appFolder) {
  const QString path = CallLogWriter::databasePath(appFolder);
  if (!QFileInfo::exists(path)) {
    // Before the first call-log row there is no file: the engine still
    // evaluates the expression, in memory.
    database.setDatabaseName(QStringLiteral(":memory:"));
    return;
  }
  // Opened for reading and writing without creating it, then made
  // read-only: a read-only connection cannot read a database in
  // write-ahead mode once its writer has closed it.
  database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(CallLogWriter::kBusyTimeoutMs));
  database.setDatabaseName(
      QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
      QStringLiteral("?mode=rw"));
}

ConditionEvaluator::Outcome evaluateOn(QSqlDatabase& database, const SqlStatement& condition) {
  ConditionEvaluator::Outcome outcome;
  QSqlQuery query(database);
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral("PRAGMA query_only = 1"))) {
    outcome.error = errorText(query.lastError());
    return outcome;
  }
  // One statement only: the text is prepared, never run as a script.
  if (!query.prepare(QStringLiteral("Select ") + condition.text)) {
    outcome.error = errorText(query.lastError());
    return outcome;
  }
  for (const QVariant& value : condition.values) query.addBindValue(value);
  if (!query.exec()) {
    outcome.error = errorText(query.lastError());
    return outcome;
  }
  if (query.next() && !query.value(0).isNull()) {
    try {
      outcome.value = flowcore::ValueConversion::toBoolean(query.value(0));
    } catch (const std::exception& failure) {
      outcome.error = QString::fromUtf8(failure.what());
    }
  }
  query.finish();
  return outcome;
}

}  // namespace

ConditionEvaluator::Outcome ConditionEvaluator::evaluate(const QString& appFolder,
                                                         const SqlStatement& condition) {
  Outcome outcome;
  const QString name = nextConnectionName();
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    openCallLog(database, appFolder);
    if (!database.open())
      outcome.error = errorText(database.lastError());
    else
      outcome = evaluateOn(database, condition);
    database.close();
  }
  QSqlDatabase::removeDatabase(name);
  return outcome;
}
