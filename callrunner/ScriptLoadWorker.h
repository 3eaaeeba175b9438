#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include "ScriptLoader.h"

// Reads script files off the main thread. A line's scripts (the main one and
// every script it links) and the file an open-script module names may take
// long to find and read; while they do, only the line that asked waits, and
// every other line goes on. Results come back as signals on the thread this
// object lives on (the main thread), each with the request id the call
// returned, so a line takes only the answer it waits for.
class ScriptLoadWorker : public QObject {
  Q_OBJECT

 public:
  // The process's one worker, created on first use on the calling thread.
  static ScriptLoadWorker& instance();

  // Loads the line's script set as at line start; the log lines of the load
  // are written from the worker thread.
  quint64 load(const QString& scriptFile, const QString& appFolder);
  // Finds the file a stored script path names ("\" and letter case as for
  // every stored path).
  quint64 resolve(const QString& storedPath, const QString& appFolder);

 signals:
  void loaded(quint64 requestId, const ScriptLoader::Result& result);
  void resolved(quint64 requestId, const QString& path);

 private:
  ScriptLoadWorker() = default;
  quint64 nextRequest();

  quint64 lastRequest_ = 0;
  // Last member: destroyed first, so running loads finish before the
  // object they report to goes away.
  QThreadPool pool_;
};
