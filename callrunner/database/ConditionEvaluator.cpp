#include "ConditionEvaluator.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <exception>

#include "callrunner/calllog/CallLogWriter.h"
#include "flowcore/query/QueryRunner.h"
#include "flowcore/properties/ValueConversion.h"

namespace {

// The call log as this thread's conditions see it, opened once and kept open:
// opening a file in write-ahead mode anew for every condition, while the
// call-log writer and other conditions come and go, costs each of them a
// wait for the file's shared memory to be set up again.
class ThreadCallLog {
 public:
  ~ThreadCallLog() { close(); }

  // The connection for the folder's call log, or an error. Before the first
  // call-log row there is no file: the engine still evaluates expressions,
  // in memory.
  QSqlDatabase connectionFor(const QString& appFolder, QString* error) {
    const QString path = CallLogWriter::databasePath(appFolder);
    const CallLogWriter::FileIdentity file = CallLogWriter::identityOf(path);
    const QString target = file.isNull() ? QStringLiteral(":memory:") : path;
    // A call log deleted or moved away is read no more: the next row goes to
    // a new file at the path.
    if (target != target_ || !(file == file_)) open(target, error);
    file_ = file;
    return target_.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(name_, false);
  }

  // After a failure the next condition opens the file anew.
  void close() {
    if (target_.isEmpty()) return;
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
    target_.clear();
  }

 private:
  void open(const QString& target, QString* error) {
    close();
    static std::atomic<quint64> counter{0};
    name_ = QStringLiteral("callrunner-condition-%1").arg(counter.fetch_add(1) + 1);
    bool opened = false;
    {
      QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
      configure(database, target);
      opened = database.open();
      QSqlQuery readOnly(database);
      if (!opened)
        *error = flowcore::QueryRunner::describe(database.lastError());
      else if (!(opened = readOnly.exec(QStringLiteral("PRAGMA query_only = 1"))))
        *error = flowcore::QueryRunner::describe(readOnly.lastError());
    }
    target_ = target;
    if (!opened) close();
  }

  static void configure(QSqlDatabase& database, const QString& target) {
    if (target == QLatin1String(":memory:")) {
      database.setDatabaseName(target);
      return;
    }
    // Opened for reading and writing without creating it, then made
    // read-only: a read-only connection cannot set up the shared memory of
    // a file in write-ahead mode that no other connection holds open.
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1")
                                   .arg(CallLogWriter::kBusyTimeoutMs));
    database.setDatabaseName(
        QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        QStringLiteral("?mode=rw"));
  }

  QString name_;
  QString target_;  // the file (or ":memory:") the open connection is on
  CallLogWriter::FileIdentity file_;
};

ConditionEvaluator::Outcome evaluateOn(QSqlDatabase database, const SqlStatement& condition) {
  ConditionEvaluator::Outcome outcome;
  QSqlQuery query(database);
  query.setForwardOnly(true);
  // One statement only: the text is prepared, never run as a script.
  if (!query.prepare(QStringLiteral("Select ") + condition.text)) {
    outcome.error = flowcore::QueryRunner::describe(query.lastError());
    return outcome;
  }
  for (const QVariant& value : condition.values) query.addBindValue(value);
  if (!query.exec()) {
    outcome.error = flowcore::QueryRunner::describe(query.lastError());
    return outcome;
  }
  if (query.next() && !query.value(0).isNull()) {
    try {
      outcome.value = flowcore::ValueConversion::toBoolean(query.value(0));
    } catch (const std::exception& failure) {
      outcome.error = QString::fromUtf8(failure.what());
    }
  }
  return outcome;
}

}  // namespace

ConditionEvaluator::Outcome ConditionEvaluator::evaluate(const QString& appFolder,
                                                         const SqlStatement& condition) {
  thread_local ThreadCallLog callLog;
  Outcome outcome;
  {
    const QSqlDatabase database = callLog.connectionFor(appFolder, &outcome.error);
    if (!database.isValid()) return outcome;
    outcome = evaluateOn(database, condition);
  }
  if (!outcome.error.isEmpty()) callLog.close();
  return outcome;
}
