#pragma once

#include <sql.h>

#include <QString>
#include <QStringList>

namespace flowcore {

// The diagnostic records an ODBC handle holds after a call: the driver's
// messages, and the SQLSTATEs that tell a time-out apart.
struct OdbcDiagnostics {
  QString message;  // the records' texts, one after another; never empty
  QStringList states;

  // The call that failed ran out of its time: the driver says so (HYT00,
  // HYT01), or it failed only when its bound of boundSeconds had all but
  // passed. The second covers the drivers that report their own time-outs
  // otherwise: PostgreSQL's cancels a statement through the server's
  // statement time-out (57014) and ends a login with its client library's
  // "timeout expired" (08001), a bound that library counts in whole seconds
  // and so may end up to a second early.
  bool timedOut(qint64 elapsedMs, int boundSeconds) const;

  // Reads every record of the handle; `fallback` is the message when the
  // driver left none.
  static OdbcDiagnostics of(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback);
};

}  // namespace flowcore
