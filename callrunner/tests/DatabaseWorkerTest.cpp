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

#include <stdexcept>

#include "callrunner/database/ConditionEvaluator.h"
#include "callrunner/database/DatabaseWorker.h"
#include "flowcore/modules/clsQueryClass.h"
#include "flowcore/query/QueryOutcome.h"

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

// What a job throws on a worker thread ends that job, not the process: its
// outcome is a failure that says why, which the query module and the
// condition take as their fail link, and its source goes on serving.
struct ThrowingJob {
  const char* name;
  std::function<void()> raise;
  const char* error;
};

class CallrunnerDatabaseWorkerThrow : public testing::TestWithParam<ThrowingJob> {};

TEST_P(CallrunnerDatabaseWorkerThrow, AJobThatThrowsEndsAsAFailure) {
  const ThrowingJob& thrower = GetParam();
  const QString source = "DRIVER={SQLite3};Database=/data/throws.db";
  DatabaseWorker worker;
  QObject receiver;
  std::optional<flowcore::QueryOutcome> query;
  std::optional<ConditionEvaluator::Outcome> condition;
  std::optional<int> plain;
  worker.run<flowcore::QueryOutcome>(
      source, &receiver,
      [&thrower]() -> flowcore::QueryOutcome {
        thrower.raise();
        return {};
      },
      [&query](flowcore::QueryOutcome done) { query = done; });
  worker.run<ConditionEvaluator::Outcome>(
      DatabaseWorker::callLogSource(), &receiver,
      [&thrower]() -> ConditionEvaluator::Outcome {
        thrower.raise();
        return {true, {}};
      },
      [&condition](ConditionEvaluator::Outcome done) { condition = done; });
  worker.run<int>(
      source, &receiver,
      [&thrower] {
        thrower.raise();
        return 1;
      },
      [&plain](int done) { plain = done; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return query && condition && plain; }, 5000));

  EXPECT_FALSE(query->executed);
  EXPECT_EQ(query->error, thrower.error);
  flowcore::clsQueryClass module;
  EXPECT_FALSE(module.applyOutcome(*query));  // the query module's fail link
  EXPECT_FALSE(condition->value);
  EXPECT_EQ(condition->error, thrower.error);
  EXPECT_EQ(*plain, 0);

  // The threads that ran them are free and take the next work.
  std::optional<int> next;
  worker.run<int>(source, &receiver, [] { return 7; }, [&next](int done) { next = done; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return next.has_value(); }, 5000));
  EXPECT_EQ(*next, 7);
  EXPECT_TRUE(QTest::qWaitFor([&] { return worker.busyThreads(source) == 0; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallrunnerDatabaseWorkerThrow,
    testing::Values(
        ThrowingJob{"StandardException", [] { throw std::runtime_error("driver state lost"); },
                    "The database work failed: driver state lost"},
        ThrowingJob{"AllocationFailure", [] { throw std::bad_alloc(); },
                    "The database work failed: std::bad_alloc"},
        ThrowingJob{"AnythingElse", [] { throw 42; },
                    "The database work failed: an unknown error"}),
    [](const testing::TestParamInfo<ThrowingJob>& info) { return std::string(info.param.name); });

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
