/*
 * Writes call-log rows into a SQLite file through Qt SQL. Each writer object has its own
 * connection, under a name unique in the process. write() calls open(), which reuses the
 * connection while the row's path is unchanged. Otherwise open() registers a new connection,
 * switches the file to write-ahead mode and creates the table; insertRow() then binds the five
 * values. Any failure closes the connection, and errors are sorted into Busy or Failed.
 * SaveCallInfo() builds the row from a flow record and repeats Busy attempts until its patience
 * runs out.
 */
#include "CallLogWriter.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "clsFlowData.h"
#include "lineconf/PathResolver.h"
#include "lineconf/PrivateFiles.h"

namespace {

// Qt keeps connections in a process-wide registry by name, so each writer needs its own name; the
// atomic counter keeps the names distinct across threads, starting at callrunner-calllog-1.
QString nextConnectionName() {
  static std::atomic<quint64> counter{0};
  return QStringLiteral("callrunner-calllog-%1").arg(counter.fetch_add(1) + 1);
}

bool isBusy(const QSqlError& error) {
  // SQLITE_BUSY and SQLITE_LOCKED.
  const QString code = error.nativeErrorCode();
  return code == QLatin1String("5") || code == QLatin1String("6");
}

// The driver's message goes to *reason, so reason must point to a string; every caller here passes
// one.
CallLogWriter::Result failure(const QSqlError& error, QString* reason) {
  *reason = error.text();
  return isBusy(error) ? CallLogWriter::Result::Busy : CallLogWriter::Result::Failed;
}

CallLogWriter::Result prepareFile(QSqlDatabase& database, QString* error) {
  QSqlQuery query(database);
  if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
    return failure(query.lastError(), error);
  if (!query.exec(
          QStringLiteral("CREATE TABLE IF NOT EXISTS CallLog (CallerId TEXT, CallTime TEXT, "
                         "FlowPath TEXT, RecFileName TEXT, ScriptName TEXT)")))
    return failure(query.lastError(), error);
  return CallLogWriter::Result::Written;
}

CallLogWriter::Result insertRow(QSqlDatabase& database, const CallLogRow& row, QString* error) {
  QSqlQuery query(database);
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
  // Every column is text: a value the call never got is stored as "", not
  // as a database null.
  const auto text = [](const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
  };
  return {record.strClAppPath,
          text(record.strCallerID),
          text(CallLogWriter::callTimeText(record.DtCallTime)),
          text(record.strCallFlow),
          text(record.strRecordedFileName),
          text(record.strScriptFile)};
}

QString CallLogWriter::databasePath(const QString& appFolder) {
  return lineconf::PathResolver::resolve(QStringLiteral("CallLog.db"), appFolder);
}

QString CallLogWriter::callTimeText(const QDateTime& callTime) {
  // An invalid time gives a null string, which fromRecord stores as an empty one. The C locale
  // keeps AM/PM in English whatever the system language, so 14:07 shows as 02:07 PM.
  if (!callTime.isValid()) return QString();
  return QLocale::c().toString(callTime, QStringLiteral("dd/MM/yyyy hh:mm AP"));
}

CallLogWriter::CallLogWriter() : connectionName_(nextConnectionName()) {}

CallLogWriter::~CallLogWriter() { close(); }

void CallLogWriter::close() {
  if (openPath_.isEmpty()) return;
  QSqlDatabase::database(connectionName_, false).close();
  QSqlDatabase::removeDatabase(connectionName_);
  openPath_.clear();
}

CallLogWriter::Result CallLogWriter::open(const QString& path, QString* reason) {
  // Same path as the open connection: reported as Written, so write() goes straight on to insert.
  if (openPath_ == path) return Result::Written;
  close();
  // Set before opening, so the close() below, which does nothing while openPath_ is empty, does
  // remove a connection that failed to open.
  openPath_ = path;
  Result result = Result::Failed;
  {
    // The handle lives in this inner block because it must be gone before close() calls
    // removeDatabase.
    QSqlDatabase database =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    database.setDatabaseName(path);
    lineconf::PrivateFiles::makeFile(path);
    // SQLite itself waits up to this long on a locked file before the statement fails with a busy
    // error.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    result =
        database.open() ? prepareFile(database, reason) : failure(database.lastError(), reason);
  }
  if (result != Result::Written) close();
  return result;
}

CallLogWriter::Result CallLogWriter::write(const CallLogRow& row, QString* error) {
  QString reason;
  Result result = open(databasePath(row.appFolder), &reason);
  if (result == Result::Written) {
    // Looked up by name instead of kept, so the writer holds no handle that would stand in the way
    // of removeDatabase in close().
    QSqlDatabase database = QSqlDatabase::database(connectionName_, false);
    result = insertRow(database, row, &reason);
  }
  // A connection that failed is opened anew for the next row.
  if (result != Result::Written) {
    close();
    if (error) *error = reason;
  }
  return result;
}

bool CallLogWriter::SaveCallInfo(const clsFlowData& record, QString* error) {
  CallLogWriter writer;
  const CallLogRow row = CallLogRow::fromRecord(record);
  QElapsedTimer waited;
  waited.start();
  Result result = writer.write(row, error);
  // Only Busy is retried, and each retry reopens the connection that write() closed; between
  // attempts there is no wait beyond the driver's busy timeout.
  while (result == Result::Busy && waited.elapsed() < kSaveCallInfoPatienceMs)
    result = writer.write(row, error);
  return result == Result::Written;
}
