#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <mutex>

// Runs the lines' database work (queries, conditions) on threads of its own,
// queued per data source, so that a slow, locked or frozen database holds
// only the lines that use it: each data source has its own threads, started
// on demand up to kMaxThreadsPerSource and ended after a while idle, and the
// call log (which conditions read) is a data source of its own that never
// waits behind another. Each piece of work opens its own connection on the
// thread that runs it, as a database connection belongs to one thread. The
// outcome comes back on the main thread.
class DatabaseWorker : public QObject {
  Q_OBJECT

 public:
  // Work for one data source running at once, at most; more waits its turn
  // behind it. Well below what database servers accept by default (100
  // connections for PostgreSQL, 151 for MariaDB), so that several call
  // servers can share one.
  static constexpr int kMaxThreadsPerSource = 16;
  // A thread that has had no work this long ends.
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
  // thread, unless receiver has gone by then.
  template <typename Outcome>
  void run(const QString& dataSource, QObject* receiver, std::function<Outcome()> job,
           std::function<void(Outcome)> done) {
    QPointer<QObject> guard(receiver);
    poolFor(dataSource).start([this, guard, job = std::move(job), done = std::move(done)] {
      auto outcome = std::make_shared<Outcome>(job());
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

 private:
  QThreadPool& poolFor(const QString& dataSource);
  bool waitForDone(int waitMs);

  std::mutex mutex_;
  QHash<QString, std::shared_ptr<QThreadPool>> pools_;
};
