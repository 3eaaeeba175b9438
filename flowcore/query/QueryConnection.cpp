/*
 * Opens one query module's connection from a connection string. An ODBC string goes to an owned
 * OdbcConnection, with the string's connect time-out and its time-out keys removed. Anything else
 * opens as an existing SQLite file, through a QtSql connection registered under a name unique in
 * the process. close() drops the ODBC connection and closes the QtSql one; remove() also
 * unregisters the name. Both open() and the destructor start with remove().
 */
#include "QueryConnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <atomic>

#include "OdbcConnection.h"
#include "OdbcConnectionString.h"

namespace flowcore {

namespace {

QString nextConnectionName() {
  // Atomic, so names stay unique when threads create connections at once; numbering starts at 1.
  static std::atomic<quint64> counter{0};
  return QStringLiteral("flowcore-query-%1").arg(counter.fetch_add(1) + 1);
}

}  // namespace

QueryConnection::QueryConnection() : name_(nextConnectionName()) {}

QueryConnection::~QueryConnection() { remove(); }

// Leaves odbc_ null, so a later close() or destructor does not close the connection handed over.
std::unique_ptr<OdbcConnection> QueryConnection::takeOdbc() { return std::move(odbc_); }

QSqlDatabase QueryConnection::database() const { return QSqlDatabase::database(name_, false); }

void QueryConnection::close() {
  odbc_.reset();
  if (!added_) return;
  QSqlDatabase database = QSqlDatabase::database(name_, false);
  if (database.isOpen()) database.close();
}

void QueryConnection::remove() {
  close();
  if (!added_) return;
  QSqlDatabase::removeDatabase(name_);
  added_ = false;
}

bool QueryConnection::open(const QString& connectionString) {
  remove();
  lastError_.clear();
  timedOut_ = false;
  // Read before the empty check, so timeouts_ always belongs to the last string given.
  timeouts_ = QueryTimeouts::from(connectionString);
  if (connectionString.trimmed().isEmpty()) {
    lastError_ = QStringLiteral("The connection string is empty");
    return false;
  }
  return OdbcConnectionString::isOdbc(connectionString) ? openOdbc(connectionString)
                                                        : openSqliteFile(connectionString);
}

bool QueryConnection::openOdbc(const QString& connectionString) {
  auto connection = std::make_unique<OdbcConnection>();
  if (!connection->open(QueryTimeouts::withoutTimeoutKeys(connectionString),
                        timeouts_.connectSeconds)) {
    lastError_ = connection->lastError();
    timedOut_ = connection->timedOut();
    return false;
  }
  odbc_ = std::move(connection);
  return true;
}

bool QueryConnection::openSqliteFile(const QString& path) {
  bool opened = false;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    // Set at once, so remove() unregisters the name even when the open fails.
    added_ = true;
    // Opened through a URI so that a missing file fails instead of being
    // created; the path is percent-encoded, so no character of it can add
    // URI parameters of its own. A statement waits for another's lock for
    // QtSql's busy time-out.
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    database.setDatabaseName(QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded) +
                             QStringLiteral("?mode=rw"));
    opened = database.open();
    if (!opened) lastError_ = database.lastError().text();
  }
  return opened;
}

}  // namespace flowcore
