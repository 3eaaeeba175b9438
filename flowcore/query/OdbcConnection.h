#pragma once

#include <sql.h>

#include <QString>

namespace flowcore {

// One connection to an ODBC data source, with its own environment: both
// handles are allocated here, and disconnected and freed when the object
// ends. Used on one thread at a time.
class OdbcConnection {
 public:
  OdbcConnection();
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Connects with an ODBC connection string (DRIVER=... or DSN=...; the
  // driver reads UID= and PWD= itself), waiting at most loginSeconds where
  // the driver bounds its login; false on failure, with the driver's reason
  // in lastError(). A driver that does not bound its login (MariaDB's reads
  // its own CONN_TIMEOUT key instead) may wait longer.
  bool open(const QString& connectionString, int loginSeconds);

  bool isOpen() const { return connected_; }
  // The driver knows the link to the server is gone.
  bool isDead() const;
  SQLHDBC handle() const { return connection_; }
  QString lastError() const { return lastError_; }
  bool timedOut() const { return timedOut_; }

 private:
  bool allocate();
  void setTimeouts(int loginSeconds);
  void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback, qint64 elapsedMs = 0,
            int boundSeconds = 0);

  SQLHENV environment_ = SQL_NULL_HENV;
  SQLHDBC connection_ = SQL_NULL_HDBC;
  bool connected_ = false;
  QString lastError_;
  bool timedOut_ = false;
};

}  // namespace flowcore
