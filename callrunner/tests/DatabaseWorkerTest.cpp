// Database work queued per data source: a source whose work hangs keeps at
// most its own threads busy, the rest of its work waits its turn, and work
// for any other source (the call log among them) runs meanwhile.
#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "callrunner/database/DatabaseWorker.h"

namespace {

// Holds every job that waits on it until it is opened.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST(CallrunnerDatabaseWorker, AHangingSourceHoldsOnlyItsOwnThreadsAndItsOwnWork) {
  constexpr int kHanging = DatabaseWorker::kMaxThreadsPerSource + 4;
  const QString frozen = "DRIVER={PostgreSQL Unicode};SERVER=frozen";
  DatabaseWorker worker;
  QObject receiver;
  Gate gate;
  int frozenDone = 0;
  for (int i = 0; i < kHanging; ++i)
    worker.run<int>(
        frozen, &receiver,
        [&gate] {
          gate.wait();
          return 1;
        },
        [&frozenDone](int done) { frozenDone += done; });

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return worker.busyThreads(frozen) == DatabaseWorker::kMaxThreadsPerSource; }, 5000));

  // Other sources are served while the frozen one has every thread it may.
  QStringList served;
  for (const QString& source : {DatabaseWorker::callLogSource(), QString("/data/other.db")})
    worker.run<QString>(
        source, &receiver, [source] { return source; },
        [&served](QString done) { served << done; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return served.size() == 2; }, 5000));
  EXPECT_EQ(frozenDone, 0);
  EXPECT_EQ(worker.busyThreads(frozen), DatabaseWorker::kMaxThreadsPerSource);

  gate.open();
  EXPECT_TRUE(QTest::qWaitFor([&] { return frozenDone == kHanging; }, 5000));
}

// At exit the process's worker waits for the work in progress and ends
// with it; work that ends while it waits is not held up by the wait.
TEST(CallrunnerDatabaseWorker, FinishWaitsForWorkInProgressAndEnds) {
  QObject receiver;
  std::atomic<bool> ran{false};
  DatabaseWorker::instance().run<int>(
      "source", &receiver,
      [&ran] {
        // Work that lasts: the finish must wait for it, not find it done.
        QThread::msleep(200);
        ran = true;
        return 1;
      },
      [](int) {});
  EXPECT_TRUE(DatabaseWorker::finish(10000));
  EXPECT_TRUE(ran);
}

}  // namespace
