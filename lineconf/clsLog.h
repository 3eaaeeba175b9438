#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

namespace lineconf {

// Appends lines to the hourly log file "Log/YYYYMMDD-HH.Log" of the
// application folder. The console and the call server write the same files
// from their own processes; each line goes out in one append-mode write, so
// lines from different writers never interleave.
class clsLog {
 public:
  // Gives the local time of the moment of writing; replaceable for tests.
  using Clock = std::function<QDateTime()>;

  clsLog();
  explicit clsLog(Clock clock);

  // The process's own log, for callers that do not keep one.
  static clsLog& instance();

  // The file the last line went to ("Log/QvIVRS.Log" before the first line).
  // Setting it has no lasting effect: every setLog recomputes the file.
  QString LogFileName() const;
  void setLogFileName(const QString& strLogFileName);

  // Appends the text and CR LF to the current hour's file, creating the
  // "Log" folder and the file when missing. Never fails its caller: a line
  // that cannot be written is reported on standard error instead. Control
  // characters in the text are written escaped (LogText), so a value inside
  // it can never start a line of its own.
  void setLog(const QString& astrMess);
  // One entry of several lines, written in one append: each line escaped as
  // by setLog, joined by CR LF.
  void setLogLines(const QStringList& lines);

  // Deletes the file named by LogFileName, ignoring every error.
  void DeleteLogFile();

  // Lines of every clsLog of the process wait and go out together when
  // requestFlush (called, from any thread, with the first line of a batch)
  // has had flushWaitingLines run: a thread that logs many lines per turn of
  // its event loop makes one write per turn instead of one per line. An
  // empty requestFlush writes each line at once again.
  static void writeAfterEachTurn(std::function<void()> requestFlush);
  static void flushWaitingLines();

  // "YYYYMMDD-HH.Log" for the given local time.
  static QString hourFileName(const QDateTime& localTime);

 private:
  static QString logFolder();
  void append(const QString& entry);

  Clock clock_;
  bool systemClock_ = false;  // clock_ is the system's: the hour is worked out once an hour
  mutable std::mutex mutex_;
  QString logFileName_;
};

}  // namespace lineconf
