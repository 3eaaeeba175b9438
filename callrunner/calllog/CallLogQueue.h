#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "CallLogRow.h"
#include "CallLogWriter.h"
#include "lineconf/clsLog.h"

// Writes the call-log rows of the process one after another on a thread of
// its own, in the order the calls ended, so that no line waits for the file.
// A row the file is too busy for (another program holds it locked) waits and
// is tried again until it is written; a row the database refuses for any
// other reason is logged and dropped.
class CallLogQueue {
 public:
  static constexpr int kRetryPauseMs = 100;

  explicit CallLogQueue(lineconf::clsLog& log = lineconf::clsLog::instance());
  ~CallLogQueue();
  CallLogQueue(const CallLogQueue&) = delete;
  CallLogQueue& operator=(const CallLogQueue&) = delete;

  // The process's queue, started on first use.
  static CallLogQueue& instance();
  // Stops the process's queue (at exit) after the rows it holds, giving them
  // up to waitMs; rows still waiting then are logged as lost.
  static void finish(int waitMs);

  void append(CallLogRow row);
  // True once every row appended so far was written or dropped, false when
  // timeoutMs passed first.
  bool waitUntilDone(int timeoutMs);
  // As finish(), for this queue.
  void stop(int waitMs);

 private:
  void writeRows();
  bool writeFront(CallLogWriter& writer, std::unique_lock<std::mutex>& lock);
  void giveUpWaitingRows(const QString& reason);

  lineconf::clsLog& log_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<CallLogRow> rows_;
  bool stopping_ = false;
  bool busyReported_ = false;
  std::thread writer_;
};
