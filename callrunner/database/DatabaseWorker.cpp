#include "DatabaseWorker.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace {

DatabaseWorker* processWorker = nullptr;

}  // namespace

DatabaseWorker::DatabaseWorker() {
  growth_.setInterval(kGrowAfterMs / 2);
  connect(&growth_, &QTimer::timeout, this, &DatabaseWorker::growWhereWorkWaits);
}

DatabaseWorker::~DatabaseWorker() {
  for (const auto& source : std::as_const(sources_)) source->pool.waitForDone();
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
  // Waited for without the lock: work that ends takes it to say so.
  QList<std::shared_ptr<Source>> sources;
  {
    std::lock_guard lock(mutex_);
    sources = sources_.values();
  }
  for (const auto& source : std::as_const(sources))
    if (!source->pool.waitForDone(int(deadline.remainingTime()))) return false;
  return true;
}

int DatabaseWorker::busyThreads(const QString& dataSource) {
  std::lock_guard lock(mutex_);
  const auto source = sources_.value(dataSource);
  return source ? source->pool.activeThreadCount() : 0;
}

QString DatabaseWorker::thrownText(const std::exception_ptr& thrown) {
  const QString prefix = QStringLiteral("The database work failed: ");
  try {
    std::rethrow_exception(thrown);
  } catch (const std::exception& error) {
    return prefix + QString::fromLocal8Bit(error.what());
  } catch (...) {
    return prefix + QStringLiteral("an unknown error");
  }
}

std::shared_ptr<DatabaseWorker::Source> DatabaseWorker::sourceFor(const QString& dataSource) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Source>& source = sources_[dataSource];
  if (!source) {
    source = std::make_shared<Source>();
    source->pool.setMaxThreadCount(1);
    source->pool.setExpiryTimeout(kIdleThreadExpiryMs);
  }
  return source;
}

void DatabaseWorker::queue(Source& source, std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    source.waiting.emplace_back().start();
  }
  source.pool.start(std::move(work));
  if (!growth_.isActive()) growth_.start();
}

void DatabaseWorker::started(Source& source) {
  // The pool starts work in the order it was queued.
  std::lock_guard lock(mutex_);
  source.waiting.pop_front();
}

void DatabaseWorker::finished(Source& source) {
  std::lock_guard lock(mutex_);
  if (!source.waiting.empty()) return;
  // Nothing waits: the threads still busy (this one among them) are enough.
  source.pool.setMaxThreadCount(std::max(1, source.pool.activeThreadCount()));
}

void DatabaseWorker::growWhereWorkWaits() {
  bool workWaits = false;
  std::lock_guard lock(mutex_);
  for (const auto& source : std::as_const(sources_)) {
    if (source->waiting.empty()) continue;
    workWaits = true;
    const int threads = source->pool.maxThreadCount();
    const bool waitedLong = source->waiting.front().hasExpired(kGrowAfterMs);
    const bool grewLately =
        source->lastGrowth.isValid() && !source->lastGrowth.hasExpired(kGrowAfterMs);
    if (!waitedLong || grewLately || threads >= kMaxThreadsPerSource) continue;
    source->pool.setMaxThreadCount(threads + 1);
    source->lastGrowth.start();
  }
  if (!workWaits) growth_.stop();
}
