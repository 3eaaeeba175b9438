#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>

// Runs the lines' database work (queries, conditions) on threads of its own,
// so that a slow or locked database holds only the line that waits for it.
// Each piece of work opens its own connection on the thread that runs it, as
// a database connection belongs to one thread. The outcome comes back on the
// main thread.
class DatabaseWorker : public QObject {
  Q_OBJECT

 public:
  // Database work running at once, at most; more waits its turn.
  static constexpr int kMaxThreads = 16;

  DatabaseWorker();
  ~DatabaseWorker() override;

  // The process's worker, created on first use on the main thread.
  static DatabaseWorker& instance();
  // Waits up to waitMs for the work in progress to end (at exit), so that
  // no connection is still in use while the process takes its database
  // drivers down.
  static void finish(int waitMs);

  // Runs job on a worker thread, then done(outcome) on this object's thread,
  // unless receiver has gone by then.
  template <typename Outcome>
  void run(QObject* receiver, std::function<Outcome()> job,
           std::function<void(Outcome)> done) {
    QPointer<QObject> guard(receiver);
    pool_.start([this, guard, job = std::move(job), done = std::move(done)] {
      auto outcome = std::make_shared<Outcome>(job());
      QMetaObject::invokeMethod(
          this,
          [guard, outcome, done] {
            if (guard) done(std::move(*outcome));
          },
          Qt::QueuedConnection);
    });
  }

 private:
  QThreadPool pool_;
};
