#include "CallLogWriter.h"

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "callrunner/kernel/LineFiles.h"
#include "callrunner/kernel/clsFlowData.h"
#include "lineconf/PathResolver.h"
#include "lineconf/PrivateFiles.h"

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

CallLogRow CallLogRow::fromRecord(const clsFlowData& record, const LineFiles& line) {
  // Every column is text: a value the call never got is stored as "", not
  // as a database null.
  const auto text = [](const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
  };
  return {line.strClAppPath,
          text(record.strCallerID),
          text(CallLogWriter::callTimeText(record.DtCallTime)),
          text(record.strCallFlow),
          text(record.strRecordedFileName),
          text(line.strScriptFile)};
}

QString CallLogWriter::databasePath(const QString& appFolder) {
  return lineconf::PathResolver::resolve(QStringLiteral("CallLog.db"), appFolder);
}

QString CallLogWriter::callTimeText(const QDateTime& callTime) {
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

CallLogWriter::FileIdentity CallLogWriter::identityOf(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return {};
  return {quint64(status.st_dev), quint64(status.st_ino)};
}

bool CallLogWriter::fileIsGone() const { return !(identityOf(openPath_) == openFile_); }

// The open connection still writes to the file it opened, wherever that now
// is: its rows would be lost with a deleted file, or go on into a moved one.
// What it holds in its write-ahead log is first copied into that file (SQLite
// does not do so itself when it closes a moved file), so a moved call log
// keeps every row it had.
void CallLogWriter::leaveTheGoneFile() {
  {
    QSqlQuery checkpoint(QSqlDatabase::database(connectionName_, false));
    checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
  close();
}

// Write-ahead log files at the path of a call log that is not there belong to
// a file deleted or moved away while other connections (conditions, the
// console) held it: SQLite would read them into the new file.
static void removeLeftOverLogFiles(const QString& path) {
  if (!CallLogWriter::identityOf(path).isNull()) return;
  QFile::remove(path + QStringLiteral("-wal"));
  QFile::remove(path + QStringLiteral("-shm"));
}

CallLogWriter::Result CallLogWriter::open(const QString& path, QString* reason) {
  if (openPath_ == path && !fileIsGone()) return Result::Written;
  if (openPath_ == path) leaveTheGoneFile();
  close();
  removeLeftOverLogFiles(path);
  openPath_ = path;
  Result result = Result::Failed;
  {
    QSqlDatabase database =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    database.setDatabaseName(path);
    lineconf::PrivateFiles::makeFile(path);
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    result =
        database.open() ? prepareFile(database, reason) : failure(database.lastError(), reason);
  }
  openFile_ = identityOf(path);
  if (result != Result::Written) close();
  return result;
}

CallLogWriter::Result CallLogWriter::write(const CallLogRow& row, QString* error) {
  QString reason;
  Result result = open(databasePath(row.appFolder), &reason);
  if (result == Result::Written) {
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

bool CallLogWriter::SaveCallInfo(const clsFlowData& record, const LineFiles& line,
                                 QString* error) {
  CallLogWriter writer;
  const CallLogRow row = CallLogRow::fromRecord(record, line);
  QElapsedTimer waited;
  waited.start();
  Result result = writer.write(row, error);
  while (result == Result::Busy && waited.elapsed() < kSaveCallInfoPatienceMs)
    result = writer.write(row, error);
  return result == Result::Written;
}
