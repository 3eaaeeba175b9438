#include "DatabaseWorker.h"

namespace {

DatabaseWorker* processWorker = nullptr;

}  // namespace

DatabaseWorker::DatabaseWorker() { pool_.setMaxThreadCount(kMaxThreads); }

DatabaseWorker::~DatabaseWorker() { pool_.waitForDone(); }

DatabaseWorker& DatabaseWorker::instance() {
  // Deleted only by finish() once no work runs: work still running must
  // find it.
  if (!processWorker) processWorker = new DatabaseWorker;
  return *processWorker;
}

void DatabaseWorker::finish(int waitMs) {
  if (!processWorker || !processWorker->pool_.waitForDone(waitMs)) return;
  // Nothing runs any more: the pool's threads end now, each closing the
  // connections it kept, before the process takes its database drivers down.
  delete processWorker;
  processWorker = nullptr;
}
