/*
 * Runs script-set loads and stored-path lookups on a thread pool, so the calling thread never
 * waits on the files. Each call takes a fresh request id, returns it at once, and later emits the
 * matching signal with that id through a queued call on this object, so the signal is emitted on
 * the worker's own thread.
 */
#include "ScriptLoadWorker.h"

#include "ScriptSetCache.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsLog.h"

ScriptLoadWorker& ScriptLoadWorker::instance() {
  static ScriptLoadWorker worker;
  return worker;
}

// Pre-increment from zero means the first id is 1, so 0 never names a request.
quint64 ScriptLoadWorker::nextRequest() { return ++lastRequest_; }

quint64 ScriptLoadWorker::load(const QString& scriptFile, const QString& appFolder) {
  const quint64 id = nextRequest();
  pool_.start([this, id, scriptFile, appFolder] {
    // A log object of its own: every instance writes the same hourly file.
    lineconf::clsLog log;
    const ScriptLoader::Result result = ScriptSetCache::instance().load(
        scriptFile, appFolder, [&log](const QString& line) { log.setLog(line); });
    // The result is captured by value, so it outlives the pool task that made it.
    QMetaObject::invokeMethod(
        this, [this, id, result] { emit loaded(id, result); }, Qt::QueuedConnection);
  });
  return id;
}

quint64 ScriptLoadWorker::resolve(const QString& storedPath, const QString& appFolder) {
  const quint64 id = nextRequest();
  pool_.start([this, id, storedPath, appFolder] {
    const QString path = lineconf::PathResolver::resolve(storedPath, appFolder);
    QMetaObject::invokeMethod(
        this, [this, id, path] { emit resolved(id, path); }, Qt::QueuedConnection);
  });
  return id;
}
