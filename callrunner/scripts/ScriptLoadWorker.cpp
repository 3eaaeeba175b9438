#include "ScriptLoadWorker.h"

#include "ScriptSetCache.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsLog.h"

ScriptLoadWorker& ScriptLoadWorker::instance() {
  static ScriptLoadWorker worker;
  return worker;
}

quint64 ScriptLoadWorker::nextRequest() { return ++lastRequest_; }

quint64 ScriptLoadWorker::load(const QString& scriptFile, const QString& appFolder,
                               QObject* receiver, LoadedHandler onLoaded) {
  const quint64 id = nextRequest();
  pool_.start([this, id, scriptFile, appFolder, target = QPointer<QObject>(receiver),
               onLoaded = std::move(onLoaded)] {
    // A log object of its own: every instance writes the same hourly file.
    lineconf::clsLog log;
    const ScriptLoader::Result result = ScriptSetCache::instance().load(
        scriptFile, appFolder, [&log](const QString& line) { log.setLog(line); });
    // Back on this object's thread, where the receiver lives: a receiver
    // that is gone by then is told nothing.
    QMetaObject::invokeMethod(
        this,
        [id, result, target, onLoaded] {
          if (target) onLoaded(id, result);
        },
        Qt::QueuedConnection);
  });
  return id;
}

quint64 ScriptLoadWorker::resolve(const QString& storedPath, const QString& appFolder,
                                  QObject* receiver, ResolvedHandler onResolved) {
  const quint64 id = nextRequest();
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
