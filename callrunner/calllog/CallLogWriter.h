#pragma once

#include <QDateTime>
#include <QString>

#include "CallLogRow.h"

struct clsFlowData;
struct LineFiles;

// Appends call-log rows to "CallLog.db" in the application folder (table
// CallLog, created when missing, in write-ahead mode so that the console
// reads while the server writes); values are bound, never pasted into the
// statement. A writer keeps its connection open from row to row, on the
// thread that uses it, and opens it again after any failure: opening a file
// in write-ahead mode anew for every row, while other connections come and
// go, costs each of them a wait. A file deleted or moved away meanwhile is
// noticed before the next row, which then goes to a new file at the path.
class CallLogWriter {
 public:
  CallLogWriter();
  ~CallLogWriter();
  CallLogWriter(const CallLogWriter&) = delete;
  CallLogWriter& operator=(const CallLogWriter&) = delete;

  // How long one attempt waits for a file held by another writer.
  static constexpr int kBusyTimeoutMs = 1000;
  // How long SaveCallInfo keeps trying a file that other writers hold.
  static constexpr int kSaveCallInfoPatienceMs = 10000;

  enum class Result { Written, Busy, Failed };

  // Which file a path names (device and inode), so that an open connection
  // can tell that its file was deleted or moved away; null when none is there.
  struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool isNull() const { return inode == 0; }
    bool operator==(const FileIdentity&) const = default;
  };
  static FileIdentity identityOf(const QString& path);

  static QString databasePath(const QString& appFolder);
  // "DD/MM/YYYY HH:NN AMPM".
  static QString callTimeText(const QDateTime& callTime);

  // One attempt at writing the row. Busy: the file stayed locked by another
  // connection; worth trying again.
  Result write(const CallLogRow& row, QString* error = nullptr);

  // Writes the row of the call held in the record, on the line of the files,
  // with a writer of its own on the calling thread, trying again while other
  // writers hold the file; false (and *error) when it could not be written.
  static bool SaveCallInfo(const clsFlowData& record, const LineFiles& line,
                           QString* error = nullptr);

 private:
  Result open(const QString& path, QString* reason);
  void close();
  bool fileIsGone() const;
  void leaveTheGoneFile();

  QString connectionName_;
  QString openPath_;  // the file the open connection is on; empty when closed
  FileIdentity openFile_;
};
