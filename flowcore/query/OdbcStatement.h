#pragma once

#include <sql.h>

#include <QElapsedTimer>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace flowcore {

class OdbcConnection;
class OdbcParameter;

// One statement on an open connection: prepared with its values bound (or
// run as written), executed, and for a row-returning statement its first
// row read. The handle and the bound buffers are freed when the object ends,
// which closes any result left open.
class OdbcStatement {
 public:
  explicit OdbcStatement(const OdbcConnection& connection);
  ~OdbcStatement();
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  // Bounds each execution where the driver does; a driver that does not is
  // no failure.
  void setTimeout(int seconds);

  bool prepare(const QString& statement);
  // The values in the order of the statement's "?" marks.
  bool bind(const QVariantList& values);
  bool execute();
  // Runs the statement as written, without preparing it.
  bool executeDirect(const QString& statement);

  // The first row of the result, or none when the result has no row or no
  // columns.
  bool readFirstRow(std::optional<QSqlRecord>* record);

  QString lastError() const { return lastError_; }
  bool timedOut() const { return timedOut_; }
  // The last failure was the connection's, not the statement's: the link
  // to the server is gone (SQLSTATE class 08).
  bool linkLost() const { return linkLost_; }

 private:
  bool succeeded(SQLRETURN rc, const QString& fallback);

  const OdbcConnection& connection_;
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
  int timeoutSeconds_ = 0;
  QElapsedTimer clock_;  // since the statement was sent
  std::vector<std::unique_ptr<OdbcParameter>> parameters_;
  QString lastError_;
  bool timedOut_ = false;
  bool linkLost_ = false;
};

}  // namespace flowcore
