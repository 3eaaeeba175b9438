#include "DatabaseWorker.h"

#include <QDeadlineTimer>

namespace {

DatabaseWorker* processWorker = nullptr;

}  // namespace

DatabaseWorker::DatabaseWorker() = default;

DatabaseWorker::~DatabaseWorker() {
  for (const auto& pool : std::as_const(pools_)) pool->waitForDone();
}

DatabaseWorker& DatabaseWorker::instance() {
  // Deleted only by finish() once no work runs: work still running must
  // find it.
  if (!processWorker) processWorker = new DatabaseWorker;
  return *processWorker;
}

bool DatabaseWorker::finish(int waitMs) {
  if (!processWorker) return true;
  if (!processWorker->waitForDone(waitMs)) return false;
  // Nothing runs any more: the pools' threads end now, each closing the
  // connections it kept, before the process takes its database drivers down.
  delete processWorker;
  processWorker = nullptr;
  return true;
}

bool DatabaseWorker::waitForDone(int waitMs) {
  const QDeadlineTimer deadline(waitMs);
  std::lock_guard lock(mutex_);
  for (const auto& pool : std::as_const(pools_))
    if (!pool->waitForDone(int(deadline.remainingTime()))) return false;
  return true;
}

int DatabaseWorker::busyThreads(const QString& dataSource) {
  std::lock_guard lock(mutex_);
  const auto pool = pools_.value(dataSource);
  return pool ? pool->activeThreadCount() : 0;
}

QThreadPool& DatabaseWorker::poolFor(const QString& dataSource) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<QThreadPool>& pool = pools_[dataSource];
  if (!pool) {
    pool = std::make_shared<QThreadPool>();
    pool->setMaxThreadCount(kMaxThreadsPerSource);
    pool->setExpiryTimeout(kIdleThreadExpiryMs);
  }
  return *pool;
}
