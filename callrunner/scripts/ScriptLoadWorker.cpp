/*
 * Runs script loads and path lookups on a thread pool and delivers each answer on this object's
 * thread through a queued call. load() keys each request by app folder and script file. The first
 * request for a key starts a pool task, and later requests for that key are only appended to its
 * waiter list. runLoad reads through ScriptSetCache, takes the waiter list under the mutex and
 * answers each waiter. resolve() never joins an earlier request: each call runs its own lookup.
 */
#include "ScriptLoadWorker.h"

#include "ScriptSetCache.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsLog.h"

ScriptLoadWorker& ScriptLoadWorker::instance() {
  // A function-local static, created on the first call.
  static ScriptLoadWorker worker;
  return worker;
}

// The first id handed out is 1.
quint64 ScriptLoadWorker::nextRequest() { return ++lastRequest_; }

quint64 ScriptLoadWorker::load(const QString& scriptFile, const QString& appFolder,
                               QObject* receiver, LoadedHandler onLoaded) {
  const quint64 id = nextRequest();
  // A newline separates folder and file in the key.
  const QString key = appFolder + u'\n' + scriptFile;
  {
    QMutexLocker lock(&loadsMutex_);
    auto running = runningLoads_.find(key);
    const bool joins = running != runningLoads_.end();
    if (!joins) running = runningLoads_.insert(key, {});
    running->append(Waiter{id, QPointer<QObject>(receiver), std::move(onLoaded)});
    // A joining request returns without starting another task; its answer comes from the running
    // load.
    if (joins) return id;
  }
  // The task is started after the mutex is released.
  pool_.start([this, key, scriptFile, appFolder] { runLoad(key, scriptFile, appFolder); });
  return id;
}

void ScriptLoadWorker::runLoad(const QString& key, const QString& scriptFile,
                               const QString& appFolder) {
  QStringList logLines;
  const ScriptLoader::Result result = ScriptSetCache::instance().load(
      scriptFile, appFolder, [&logLines](const QString& line) { logLines.append(line); });
  QList<Waiter> waiters;
  {
    QMutexLocker lock(&loadsMutex_);
    // Taking the key under the mutex means a request arriving after this point starts a new load
    // rather than joining one that has finished.
    waiters = runningLoads_.take(key);
  }
  // Every line that asked writes the load's lines, as if it had read the
  // file itself; a log object of its own: every instance writes the same
  // hourly file.
  lineconf::clsLog log;
  for (const Waiter& waiter : std::as_const(waiters)) {
    for (const QString& line : std::as_const(logLines)) log.setLog(line);
    answer(waiter, result);
  }
}

// Back on this object's thread, where the receiver lives: a receiver that is
// gone by then is told nothing.
void ScriptLoadWorker::answer(const Waiter& waiter, const ScriptLoader::Result& result) {
  QMetaObject::invokeMethod(
      this,
      [waiter, result] {
        // The QPointer is checked when the queued call runs, so a receiver destroyed while the
        // answer was queued gets nothing.
        if (waiter.receiver) waiter.onLoaded(waiter.requestId, result);
      },
      Qt::QueuedConnection);
}

quint64 ScriptLoadWorker::resolve(const QString& storedPath, const QString& appFolder,
                                  QObject* receiver, ResolvedHandler onResolved) {
  const quint64 id = nextRequest();
  // The receiver is captured as a QPointer, so its destruction before the answer shows.
  pool_.start([this, id, storedPath, appFolder, target = QPointer<QObject>(receiver),
               onResolved = std::move(onResolved)] {
    const QString path = lineconf::PathResolver::resolve(storedPath, appFolder);
    QMetaObject::invokeMethod(
        this,
        [id, path, target, onResolved] {
          if (target) onResolved(id, path);
        },
        Qt::QueuedConnection);
  });
  return id;
}
