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

bool runStatements(QSqlDatabase& database, const clsFlowData& record, QString* error) {
  QSqlQuery query(database);
  if (!query.exec(
          QStringLiteral("CREATE TABLE IF NOT EXISTS CallLog (CallerId TEXT, CallTime TEXT, "
                         "FlowPath TEXT, RecFileName TEXT, ScriptName TEXT)"))) {
    *error = query.lastError().text();
    return false;
  }
  query.prepare(
      QStringLiteral("INSERT INTO CallLog (CallerId, CallTime, FlowPath, RecFileName, "
                     "ScriptName) VALUES (?, ?, ?, ?, ?)"));
  query.addBindValue(record.strCallerID);
  query.addBindValue(CallLogWriter::callTimeText(record.DtCallTime));
  query.addBindValue(record.strCallFlow);
  query.addBindValue(record.strRecordedFileName);
  query.addBindValue(record.strScriptFile);
  if (!query.exec()) {
    *error = query.lastError().text();
    return false;
  }
  return true;
}

}  // namespace

QString CallLogWriter::databasePath(const QString& appFolder) {
  return lineconf::PathResolver::resolve(QStringLiteral("CallLog.db"), appFolder);
}

QString CallLogWriter::callTimeText(const QDateTime& callTime) {
  if (!callTime.isValid()) return QString();
  return QLocale::c().toString(callTime, QStringLiteral("dd/MM/yyyy hh:mm AP"));
}

bool CallLogWriter::SaveCallInfo(const clsFlowData& record, QString* error) {
  QString failure;
  const QString name = nextConnectionName();
  bool written = false;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    database.setDatabaseName(databasePath(record.strClAppPath));
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!database.open())
      failure = database.lastError().text();
    else
      written = runStatements(database, record, &failure);
    database.close();
  }
  QSqlDatabase::removeDatabase(name);
  if (!written && error) *error = failure;
  return written;
}
