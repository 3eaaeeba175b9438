/*
 * Wraps one ODBC statement handle allocated on a borrowed OdbcConnection, which must outlive it.
 * Calls run in order: setTimeout(), then either prepare(), bind() and execute(), or
 * executeDirect(), then readFirstRow() for a result. Every return code goes through succeeded().
 * On failure it records the driver's message, whether time ran out by the clock started at
 * execution, and whether the link is lost. After a failed allocation, every call returns false and
 * lastError() keeps the reason.
 */
#include "OdbcStatement.h"

#include <sqlext.h>

#include <QSqlField>
#include <algorithm>

#include "OdbcColumn.h"
#include "OdbcConnection.h"
#include "OdbcDiagnostics.h"
#include "OdbcParameter.h"
#include "OdbcText.h"

namespace flowcore {

OdbcStatement::OdbcStatement(const OdbcConnection& connection) : connection_(connection) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &handle_))) {
    handle_ = SQL_NULL_HSTMT;
    // No statement handle exists, so the reason is read from the connection handle.
    lastError_ = OdbcDiagnostics::of(SQL_HANDLE_DBC, connection.handle(),
                                     QStringLiteral("No statement could be made"))
                     .message;
  }
}

OdbcStatement::~OdbcStatement() {
  if (handle_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

bool OdbcStatement::succeeded(SQLRETURN rc, const QString& fallback) {
  // SQL_NO_DATA: an UPDATE or DELETE that matched no row, which is no
  // failure.
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return true;
  const OdbcDiagnostics diagnostics = OdbcDiagnostics::of(SQL_HANDLE_STMT, handle_, fallback);
  lastError_ = diagnostics.message;
  // The clock is invalid until an execution starts, so a failed prepare or bind never counts as a
  // time-out.
  timedOut_ = clock_.isValid() && diagnostics.timedOut(clock_.elapsed(), timeoutSeconds_);
  // MariaDB's driver says so with SQLSTATE 08S01; PostgreSQL's reports a
  // general error (HY000) and marks the connection dead.
  linkLost_ =
      std::any_of(diagnostics.states.cbegin(), diagnostics.states.cend(),
                  [](const QString& state) { return state.startsWith(QLatin1String("08")); }) ||
      connection_.isDead();
  return false;
}

void OdbcStatement::setTimeout(int seconds) {
  if (handle_ == SQL_NULL_HSTMT) return;
  // Stored even if the driver rejects the attribute, so succeeded() can still judge a time-out by
  // the clock.
  timeoutSeconds_ = seconds;
  SQLSetStmtAttr(handle_, SQL_ATTR_QUERY_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), SQL_IS_UINTEGER);
}

bool OdbcStatement::prepare(const QString& statement) {
  if (handle_ == SQL_NULL_HSTMT) return false;
  // The length is passed in UTF-16 code units, so the driver does not rely on the terminator.
  return succeeded(SQLPrepareW(handle_, OdbcText::of(statement), SQLINTEGER(statement.size())),
                   QStringLiteral("The statement could not be prepared"));
}

bool OdbcStatement::bind(const QVariantList& values) {
  if (handle_ == SQL_NULL_HSTMT) return false;
  parameters_.clear();
  for (const QVariant& value : values) {
    // Each value gets its own heap object, so its buffer address stays put as the vector grows;
    // binding stops at the first value that fails.
    parameters_.push_back(std::make_unique<OdbcParameter>(value));
    const auto number = SQLUSMALLINT(parameters_.size());
    if (!succeeded(parameters_.back()->bindTo(handle_, number),
                   QStringLiteral("Value %1 could not be bound").arg(number)))
      return false;
  }
  return true;
}

bool OdbcStatement::execute() {
  if (handle_ == SQL_NULL_HSTMT) return false;
  // Started just before the call, so the elapsed time covers the whole execution.
  clock_.start();
  return succeeded(SQLExecute(handle_), QStringLiteral("The statement failed"));
}

bool OdbcStatement::executeDirect(const QString& statement) {
  if (handle_ == SQL_NULL_HSTMT) return false;
  clock_.start();
  return succeeded(SQLExecDirectW(handle_, OdbcText::of(statement), SQLINTEGER(statement.size())),
                   QStringLiteral("The statement failed"));
}

bool OdbcStatement::readFirstRow(std::optional<QSqlRecord>* record) {
  record->reset();
  if (handle_ == SQL_NULL_HSTMT) return false;
  SQLSMALLINT count = 0;
  if (!succeeded(SQLNumResultCols(handle_, &count),
                 QStringLiteral("The result's columns could not be counted")))
    return false;
  // A statement with no result columns has no rows to read; that is a success, and the record
  // stays empty.
  if (count <= 0) return true;
  std::vector<OdbcColumn> columns(count);
  for (SQLSMALLINT i = 0; i < count; ++i)
    if (!succeeded(columns[i].describe(handle_, SQLUSMALLINT(i + 1)) ? SQL_SUCCESS : SQL_ERROR,
                   QStringLiteral("Column %1 could not be described").arg(i + 1)))
      return false;
  const SQLRETURN fetched = SQLFetch(handle_);
  // An empty result is a success with no record.
  if (fetched == SQL_NO_DATA) return true;
  if (!succeeded(fetched, QStringLiteral("The first row could not be read"))) return false;
  QSqlRecord row;
  for (SQLSMALLINT i = 0; i < count; ++i) {
    QVariant value;
    if (!succeeded(columns[i].read(&value) ? SQL_SUCCESS : SQL_ERROR,
                   QStringLiteral("Column %1 could not be read").arg(i + 1)))
      return false;
    // The field's type comes from the column's description and its value from the read.
    QSqlField field(columns[i].name(), columns[i].metaType());
    field.setValue(value);
    row.append(field);
  }
  *record = row;
  return true;
}

}  // namespace flowcore
