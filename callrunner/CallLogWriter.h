#pragma once

#include <QDateTime>
#include <QString>

#include "CallLogRow.h"

struct clsFlowData;

// Appends call-log rows to "CallLog.db" in the application folder (table
// CallLog, created when missing, in write-ahead mode so that the console
// reads while the server writes). Each row opens and closes its own
// connection; values are bound, never pasted into the statement.
class CallLogWriter {
 public:
  // How long one attempt waits for a file held by another writer.
  static constexpr int kBusyTimeoutMs = 1000;

  enum class Result { Written, Busy, Failed };

  static QString databasePath(const QString& appFolder);
  // "DD/MM/YYYY HH:NN AMPM".
  static QString callTimeText(const QDateTime& callTime);

  // One attempt at writing the row. Busy: the file stayed locked by another
  // connection; worth trying again.
  static Result write(const CallLogRow& row, QString* error = nullptr);

  // Writes the row of the call held in the record, on the calling thread;
  // false (and *error) when it could not be written.
  static bool SaveCallInfo(const clsFlowData& record, QString* error = nullptr);
};
