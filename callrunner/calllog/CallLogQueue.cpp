#include "CallLogQueue.h"

#include <chrono>

#include "CallLogWriter.h"
#include "callrunner/kernel/StepError.h"

namespace {

CallLogQueue* processQueue = nullptr;

QString errorLine(const QString& reason) {
  return QStringLiteral("Callrunner:ModData:SaveCallInfo: <<Error>> : %1 : %2")
      .arg(StepError::kInvalidArgument)
      .arg(reason);
}

}  // namespace

CallLogQueue::CallLogQueue(lineconf::clsLog& log) : log_(log), writer_([this] { writeRows(); }) {}

CallLogQueue::~CallLogQueue() { stop(0); }

CallLogQueue& CallLogQueue::instance() {
  // Never deleted: finish() stops it before the process takes its database
  // drivers down.
  if (!processQueue) processQueue = new CallLogQueue;
  return *processQueue;
}

void CallLogQueue::finish(int waitMs) {
  if (processQueue) processQueue->stop(waitMs);
}

void CallLogQueue::append(CallLogRow row) {
  {
    std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
  }
  changed_.notify_all();
}

bool CallLogQueue::waitUntilDone(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return rows_.empty(); });
}

void CallLogQueue::stop(int waitMs) {
  if (!writer_.joinable()) return;
  waitUntilDone(waitMs);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void CallLogQueue::writeRows() {
  // The writer's connection belongs to this thread.
  CallLogWriter writer;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !rows_.empty(); });
    if (rows_.empty()) return;
    if (!writeFront(writer, lock)) {
      // Stopping while the file is still locked: what waits is lost.
      giveUpWaitingRows(QStringLiteral("The call log stayed locked"));
      return;
    }
  }
}

// Writes the oldest row, trying again while the file is busy; false when the
// queue is stopped meanwhile. Called and returning with the lock held.
bool CallLogQueue::writeFront(CallLogWriter& writer, std::unique_lock<std::mutex>& lock) {
  const CallLogRow row = rows_.front();
  for (;;) {
    lock.unlock();
    QString reason;
    const CallLogWriter::Result result = writer.write(row, &reason);
    lock.lock();
    if (result == CallLogWriter::Result::Busy) {
      if (stopping_) return false;
      if (!busyReported_)
        log_.setLog(QStringLiteral("Callrunner:ModData:SaveCallInfo: The call log is locked (%1); "
                                   "rows wait until it is free")
                        .arg(reason));
      busyReported_ = true;
      // The busy time-out has already waited; this pause only keeps a file
      // that answers "busy" at once from being tried without end.
      changed_.wait_for(lock, std::chrono::milliseconds(kRetryPauseMs), [this] { return stopping_; });
      if (stopping_) return false;
      continue;
    }
    busyReported_ = false;
    if (result == CallLogWriter::Result::Failed) log_.setLog(errorLine(reason));
    rows_.pop_front();
    changed_.notify_all();
    return true;
  }
}

void CallLogQueue::giveUpWaitingRows(const QString& reason) {
  log_.setLog(errorLine(QStringLiteral("%1; %2 call-log rows were not written")
                            .arg(reason)
                            .arg(rows_.size())));
  rows_.clear();
  changed_.notify_all();
}
