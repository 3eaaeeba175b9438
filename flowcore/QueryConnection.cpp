#include "QueryConnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <atomic>

namespace flowcore {

namespace {

bool containsKeyword(const QString& text, const char* keyword) {
  return text.contains(QLatin1String(keyword), Qt::CaseInsensitive);
}

bool isOdbcConnectionString(const QString& connectionString) {
  return containsKeyword(connectionString, "DRIVER=") || containsKeyword(connectionString, "DSN=");
}

// Qt hands the database name to the ODBC driver as a connection string only
// when it names a DRIVER= or a SERVER=; anything else it takes for the name
// of a data source and puts "DSN=" in front. A string that names its data
// source itself is therefore split into the source, user and password.
struct DataSourceParts {
  QString dataSource;
  QString user;
  QString password;
  QStringList rest;
};

DataSourceParts splitDataSourceString(const QString& connectionString) {
  DataSourceParts parts;
  for (const QString& attribute : connectionString.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype equals = attribute.indexOf(u'=');
    const QString key = attribute.left(equals).trimmed().toUpper();
    const QString value = equals < 0 ? QString() : attribute.mid(equals + 1);
    if (key == QLatin1String("DSN"))
      parts.dataSource = value;
    else if (key == QLatin1String("UID") || key == QLatin1String("USER"))
      parts.user = value;
    else if (key == QLatin1String("PWD") || key == QLatin1String("PASSWORD"))
      parts.password = value;
    else
      parts.rest.append(attribute);
  }
  return parts;
}

QString nextConnectionName() {
  static std::atomic<quint64> counter{0};
  return QStringLiteral("flowcore-query-%1").arg(counter.fetch_add(1) + 1);
}

}  // namespace

QueryConnection::QueryConnection() : name_(nextConnectionName()) {}

QueryConnection::~QueryConnection() { remove(); }

QSqlDatabase QueryConnection::database() const { return QSqlDatabase::database(name_, false); }

void QueryConnection::close() {
  if (!added_) return;
  QSqlDatabase database = QSqlDatabase::database(name_, false);
  if (database.isOpen()) database.close();
}

void QueryConnection::remove() {
  if (!added_) return;
  close();
  QSqlDatabase::removeDatabase(name_);
  added_ = false;
}

bool QueryConnection::open(const QString& connectionString) {
  remove();
  lastError_.clear();
  if (connectionString.trimmed().isEmpty()) {
    lastError_ = QStringLiteral("The connection string is empty");
    return false;
  }
  const bool odbc = isOdbcConnectionString(connectionString);
  bool opened = false;
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(
        odbc ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE"), name_);
    added_ = true;
    if (odbc)
      configureOdbc(database, connectionString);
    else
      configureSqliteFile(database, connectionString);
    opened = database.open();
    if (!opened) lastError_ = database.lastError().text();
  }
  return opened;
}

void QueryConnection::configureOdbc(QSqlDatabase& database, const QString& connectionString) {
  if (containsKeyword(connectionString, "DRIVER=") ||
      containsKeyword(connectionString, "SERVER=")) {
    database.setDatabaseName(connectionString);
    return;
  }
  const DataSourceParts parts = splitDataSourceString(connectionString);
  database.setDatabaseName(parts.rest.isEmpty() ? parts.dataSource
                                                : parts.dataSource + u';' + parts.rest.join(u';'));
  database.setUserName(parts.user);
  database.setPassword(parts.password);
}

void QueryConnection::configureSqliteFile(QSqlDatabase& database, const QString& path) {
  // Opened through a URI so that a missing file fails instead of being
  // created; the path is percent-encoded, so no character of it can add
  // URI parameters of its own.
  const QString absolutePath = QFileInfo(path).absoluteFilePath();
  database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
  database.setDatabaseName(QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
}

}  // namespace flowcore
