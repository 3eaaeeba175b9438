/*
 * Collects an ODBC handle's diagnostic records into a single one-line message and the list of
 * their SQLSTATEs. From these and the elapsed time, timedOut() judges whether a failed call ran
 * out of time.
 */
#include "OdbcDiagnostics.h"

#include <sqlext.h>

#include <vector>

#include "OdbcText.h"

namespace flowcore {

bool OdbcDiagnostics::timedOut(qint64 elapsedMs, int boundSeconds) const {
  if (states.contains(QLatin1String("HYT00")) || states.contains(QLatin1String("HYT01")))
    return true;
  // With a bound of 5 seconds, a failure after 4,100 ms counts (above 4,000) and one after 3,900
  // ms does not. The 1,000 ms floor keeps a 1-second bound from counting an instant failure.
  return boundSeconds > 0 && elapsedMs >= 1000 && elapsedMs > (boundSeconds - 1) * qint64(1000);
}

OdbcDiagnostics OdbcDiagnostics::of(SQLSMALLINT handleType, SQLHANDLE handle,
                                    const QString& fallback) {
  OdbcDiagnostics diagnostics;
  QStringList messages;
  // Records are numbered from 1 and read until the driver reports no more; a null handle reads
  // none and leaves the fallback.
  for (SQLSMALLINT record = 1; handle != SQL_NULL_HANDLE; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER nativeError = 0;
    std::vector<SQLWCHAR> text(512);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &nativeError, text.data(),
                                  SQLSMALLINT(text.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(text.size())) {
      // A longer message is asked for again in full rather than cut.
      text.resize(length + 1);
      rc = SQLGetDiagRecW(handleType, handle, record, state, &nativeError, text.data(),
                          SQLSMALLINT(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    diagnostics.states.append(OdbcText::from(state, 5));
    const QString message =
        OdbcText::from(text.data(), qMin<qsizetype>(length, text.size() - 1)).simplified();
    // A message repeated across records is kept once.
    if (!message.isEmpty() && !messages.contains(message)) messages.append(message);
  }
  // One line, as a log line holds it.
  diagnostics.message = messages.isEmpty() ? fallback : messages.join(u' ');
  return diagnostics;
}

}  // namespace flowcore
