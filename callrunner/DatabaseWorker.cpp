#include "DatabaseWorker.h"

namespace {

DatabaseWorker* processWorker = nullptr;

}  // namespace

DatabaseWorker::DatabaseWorker() { pool_.setMaxThreadCount(kMaxThreads); }

DatabaseWorker::~DatabaseWorker() { pool_.waitForDone(); }

DatabaseWorker& DatabaseWorker::instance() {
  // Never deleted: work still running at exit must find it.
  if (!processWorker) processWorker = new DatabaseWorker;
  return *processWorker;
}

void DatabaseWorker::finish(int waitMs) {
  if (processWorker) processWorker->pool_.waitForDone(waitMs);
}
