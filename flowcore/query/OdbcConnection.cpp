/*
 * Owns one ODBC environment and connection handle pair. open() allocates both through allocate(),
 * asks the driver for login and connection time-outs, then connects without prompting. The
 * destructor disconnects and frees them in the reverse order. Every failure goes through fail(),
 * which reads the handle's diagnostic records into lastError_ and sets timedOut_ from the driver's
 * SQLSTATEs or from how long the login took against its bound. isDead() asks the driver whether
 * the open link has gone.
 */
#include "OdbcConnection.h"

#include <sqlext.h>

#include <QElapsedTimer>

#include "OdbcDiagnostics.h"
#include "OdbcText.h"

namespace flowcore {

OdbcConnection::OdbcConnection() = default;

// Reverse of allocation: the connection is disconnected before its handle is freed, and that
// handle is freed before the environment that owns it.
OdbcConnection::~OdbcConnection() {
  if (connected_) SQLDisconnect(connection_);
  if (connection_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, connection_);
  if (environment_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

void OdbcConnection::fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback,
                          qint64 elapsedMs, int boundSeconds) {
  const OdbcDiagnostics diagnostics = OdbcDiagnostics::of(handleType, handle, fallback);
  lastError_ = diagnostics.message;
  // With the default elapsed time and bound of 0, as allocate() passes them, only the driver's
  // HYT00 or HYT01 counts as a time-out.
  timedOut_ = diagnostics.timedOut(elapsedMs, boundSeconds);
}

bool OdbcConnection::allocate() {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
    environment_ = SQL_NULL_HENV;
    lastError_ = QStringLiteral("The ODBC driver manager could not be started");
    return false;
  }
  if (!SQL_SUCCEEDED(SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION,
                                   reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
    // environment_ stays allocated on this path; the destructor frees it.
    fail(SQL_HANDLE_ENV, environment_, QStringLiteral("ODBC 3 is not available"));
    return false;
  }
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_))) {
    connection_ = SQL_NULL_HDBC;
    // No connection handle exists, so the reason is read from the environment handle.
    fail(SQL_HANDLE_ENV, environment_, QStringLiteral("No ODBC connection could be made"));
    return false;
  }
  return true;
}

void OdbcConnection::setTimeouts(int loginSeconds) {
  // A driver that does not bound its login or its requests answers with a
  // warning or HYC00; the connection is made all the same, since the caller
  // bounds its own wait.
  const auto seconds = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginSeconds));
  // Both attributes take the same value, and neither result is checked.
  SQLSetConnectAttr(connection_, SQL_ATTR_LOGIN_TIMEOUT, seconds, SQL_IS_UINTEGER);
  SQLSetConnectAttr(connection_, SQL_ATTR_CONNECTION_TIMEOUT, seconds, SQL_IS_UINTEGER);
}

bool OdbcConnection::open(const QString& connectionString, int loginSeconds) {
  lastError_.clear();
  timedOut_ = false;
  // The check on environment_ also refuses an object whose handles remain from an earlier failed
  // open, so each object connects at most once.
  if (connected_ || environment_ != SQL_NULL_HENV) {
    lastError_ = QStringLiteral("The ODBC connection is already in use");
    return false;
  }
  if (!allocate()) return false;
  setTimeouts(loginSeconds);
  QElapsedTimer clock;
  // Started after the time-outs are set, so the clock measures only the connect itself.
  clock.start();
  const SQLRETURN rc = SQLDriverConnectW(connection_, nullptr, OdbcText::of(connectionString),
                                         SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    // The elapsed time lets a failure just before the bound count as a time-out: with loginSeconds
    // 10, a failure after 9,200 ms counts.
    fail(SQL_HANDLE_DBC, connection_, QStringLiteral("The ODBC data source could not be opened"),
         clock.elapsed(), loginSeconds);
    return false;
  }
  connected_ = true;
  return true;
}

bool OdbcConnection::isDead() const {
  if (!connected_) return true;
  // Starts as not dead, so the value only changes if the driver fills it in.
  SQLUINTEGER dead = SQL_CD_FALSE;
  const SQLRETURN rc =
      SQLGetConnectAttr(connection_, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr);
  // If the driver cannot answer this attribute, the call fails and the connection counts as alive.
  return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

}  // namespace flowcore
