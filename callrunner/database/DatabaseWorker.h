#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

// An outcome that can say why its work failed (QueryOutcome,
// ConditionEvaluator::Outcome): a default one with an error text is a
// failure.
template <typename Outcome>
concept OutcomeWithError = requires(Outcome outcome) { outcome.error = QString(); };

// Runs the lines' database work (queries, conditions) on threads of its own,
// queued per data source, so that a slow, locked or frozen database holds
// only the lines that use it: the call log (which conditions read) is a data
// source of its own that never waits behind another. Each thread keeps its
// own connection (a database connection belongs to one thread). The outcome
// comes back on the main thread.
//
// A data source starts with one thread and gets another each time its
// oldest waiting work has waited kGrowAfterMs with every thread busy, up to
// kMaxThreadsPerSource: a new thread must connect first, which costs a
// database server far more than a short query, so a burst of work is
// better served by the connected threads as they come free; only work that
// keeps waiting (a slow or locked database) adds threads. When the source
// has nothing waiting, it shrinks back to the threads that are busy.
class DatabaseWorker : public QObject {
  Q_OBJECT

 public:
  // Work for one data source running at once, at most; more waits its turn
  // behind it. Well below what database servers accept by default (100
  // connections for PostgreSQL, 151 for MariaDB), so that several call
  // servers can share one.
  static constexpr int kMaxThreadsPerSource = 16;
  // How long waiting work waits, with every thread of its source busy,
  // before the source gets one more thread.
  static constexpr int kGrowAfterMs = 20;
  // A thread that has had no work this long ends (and closes its
  // connection).
  static constexpr int kIdleThreadExpiryMs = 30000;

  DatabaseWorker();
  ~DatabaseWorker() override;

  // The process's worker, created on first use on the main thread.
  static DatabaseWorker& instance();
  // Waits up to waitMs for the work in progress to end (at exit), so that
  // no connection is still in use while the process takes its database
  // drivers down. False when work stuck in a database that stopped
  // answering was left behind.
  static bool finish(int waitMs);

  // The data source of conditions.
  static QString callLogSource() { return QStringLiteral("<call log>"); }

  // Runs job on a thread of dataSource, then done(outcome) on this object's
  // thread, unless receiver has gone by then. Called on this object's
  // thread. A job that throws ends with a failed outcome (see outcomeOf),
  // never the process.
  template <typename Outcome>
  void run(const QString& dataSource, QObject* receiver, std::function<Outcome()> job,
           std::function<void(Outcome)> done) {
    QPointer<QObject> guard(receiver);
    std::shared_ptr<Source> source = sourceFor(dataSource);
    queue(*source, [this, source, guard, job = std::move(job), done = std::move(done)] {
      started(*source);
      auto outcome = std::make_shared<Outcome>(outcomeOf(job));
      finished(*source);
      QMetaObject::invokeMethod(
          this,
          [guard, outcome, done] {
            if (guard) done(std::move(*outcome));
          },
          Qt::QueuedConnection);
    });
  }

  // Threads of dataSource running work now (0 for a source never used).
  int busyThreads(const QString& dataSource);

  // The text a failed outcome carries for a job that threw.
  static QString thrownText(const std::exception_ptr& thrown);

 private:
  // job's outcome; for a job that threw, a default outcome that carries
  // thrownText in its error, or only a default one where the outcome has
  // no error to carry. Nothing may leave a pool's thread: an exception
  // there ends the process.
  template <typename Outcome>
  static Outcome outcomeOf(const std::function<Outcome()>& job) {
    try {
      return job();
    } catch (...) {
      Outcome failed{};
      if constexpr (OutcomeWithError<Outcome>) failed.error = thrownText(std::current_exception());
      return failed;
    }
  }

  struct Source {
    QThreadPool pool;
    // When each piece of work not yet started was queued, oldest first.
    std::deque<QElapsedTimer> waiting;
    QElapsedTimer lastGrowth;
  };

  std::shared_ptr<Source> sourceFor(const QString& dataSource);
  void queue(Source& source, std::function<void()> work);
  void started(Source& source);
  void finished(Source& source);
  void growWhereWorkWaits();
  bool waitForDone(int waitMs);

  std::mutex mutex_;
  QHash<QString, std::shared_ptr<Source>> sources_;
  // Runs only while some work waits.
  QTimer growth_;
};
