#include "CallLogWriter.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "PathResolver.h"
#include "clsFlowData.h"

namespace {

QString nextConnectionName() {
  static std::atomic<quint64> counter{0};
  return QStringLiteral("callrunner-calllog-%1").arg(counter.fetch_add(1) + 1);
}

bool isBusy(const QSqlError& error) {
  // SQLITE_BUSY and SQLITE_LOCKED.
  const QString code = error.nativeErrorCode();
  return code == QLatin1String("5") || code == QLatin1String("6");
}

CallLogWriter::Result failure(const QSqlError& error, QString* reason) {
  *reason = error.text();
  return isBusy(error) ? CallLogWriter::Result::Busy : CallLogWriter::Result::Failed;
}

CallLogWriter::Result runStatements(QSqlDatabase& database, const CallLogRow& row,
                                    QString* error) {
  QSqlQuery query(database);
  if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
    return failure(query.lastError(), error);
  if (!query.exec(
          QStringLiteral("CREATE TABLE IF NOT EXISTS CallLog (CallerId TEXT, CallTime TEXT, "
                         "FlowPath TEXT, RecFileName TEXT, ScriptName TEXT)")))
    return failure(query.lastError(), error);
  query.prepare(
      QStringLiteral("INSERT INTO CallLog (CallerId, CallTime, FlowPath, RecFileName, "
                     "ScriptName) VALUES (?, ?, ?, ?, ?)"));
  query.addBindValue(row.callerId);
  query.addBindValue(row.callTime);
  query.addBindValue(row.flowPath);
  query.addBindValue(row.recordingPath);
  query.addBindValue(row.scriptName);
  if (!query.exec()) return failure(query.lastError(), error);
  return CallLogWriter::Result::Written;
}

}  // namespace

CallLogRow CallLogRow::fromRecord(const clsFlowData& record) {
  return {record.strClAppPath,
          record.strCallerID,
          CallLogWriter::callTimeText(record.DtCallTime),
          record.strCallFlow,
          record.strRecordedFileName,
          record.strScriptFile};
}

QString CallLogWriter::databasePath(const QString& appFolder) {
  return lineconf::PathResolver::resolve(QStringLiteral("CallLog.db"), appFolder);
}

QString CallLogWriter::callTimeText(const QDateTime& callTime) {
  if (!callTime.isValid()) return QString();
  return QLocale::c().toString(callTime, QStringLiteral("dd/MM/yyyy hh:mm AP"));
}

CallLogWriter::Result CallLogWriter::write(const CallLogRow& row, QString* error) {
  QString reason;
  const QString name = nextConnectionName();
  Result result = Result::Failed;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    database.setDatabaseName(databasePath(row.appFolder));
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!database.open())
      result = failure(database.lastError(), &reason);
    else
      result = runStatements(database, row, &reason);
    database.close();
  }
  QSqlDatabase::removeDatabase(name);
  if (result != Result::Written && error) *error = reason;
  return result;
}

bool CallLogWriter::SaveCallInfo(const clsFlowData& record, QString* error) {
  return write(CallLogRow::fromRecord(record), error) == Result::Written;
}
