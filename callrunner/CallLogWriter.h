#pragma once

#include <QDateTime>
#include <QString>

struct clsFlowData;

// Appends the call-log row of an ended call to "CallLog.db" in the
// application folder (table CallLog, created when missing). Each row opens
// and closes its own connection; values are bound, never pasted into the
// statement, and a file held by another writer is waited for, so rows of
// lines that hang up together are all kept.
class CallLogWriter {
 public:
  static constexpr int kBusyTimeoutMs = 10000;

  static QString databasePath(const QString& appFolder);
  // "DD/MM/YYYY HH:NN AMPM".
  static QString callTimeText(const QDateTime& callTime);

  // Writes the row; false (and *error) when it could not be written.
  static bool SaveCallInfo(const clsFlowData& record, QString* error = nullptr);
};
