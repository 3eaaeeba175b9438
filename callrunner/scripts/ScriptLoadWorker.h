#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <functional>

#include "ScriptLoader.h"

// Reads script files off the main thread. A line's scripts (the main one and
// every script it links) and the file an open-script module names may take
// long to find and read; while they do, only the line that asked waits, and
// every other line goes on. Each answer goes to the line that asked, on the
// thread this object lives on (the main thread, as the lines), with the
// request id the call returned; an answer for a line that is gone meanwhile
// is dropped. Answers are not broadcast: with thousands of lines, every line
// hearing every answer made starting them all quadratic.
// A file is loaded once at a time: lines that ask for a file while a load of
// it runs join that load and get its answer, and hold no thread while they
// wait, so many lines starting on one slow script leave the other threads to
// other lines' scripts.
class ScriptLoadWorker : public QObject {
  Q_OBJECT

 public:
  using LoadedHandler = std::function<void(quint64 requestId, const ScriptLoader::Result&)>;
  using ResolvedHandler = std::function<void(quint64 requestId, const QString& path)>;

  // The process's one worker, created on first use on the calling thread.
  static ScriptLoadWorker& instance();

  // Loads the line's script set as at line start; the log lines of the load
  // are written from the worker thread. onLoaded runs on this object's thread.
  quint64 load(const QString& scriptFile, const QString& appFolder, QObject* receiver,
               LoadedHandler onLoaded);
  // Finds the file a stored script path names ("\" and letter case as for
  // every stored path). onResolved runs on this object's thread.
  quint64 resolve(const QString& storedPath, const QString& appFolder, QObject* receiver,
                  ResolvedHandler onResolved);

 private:
  // A line waiting for a load's answer.
  struct Waiter {
    quint64 requestId;
    QPointer<QObject> receiver;
    LoadedHandler onLoaded;
  };

  ScriptLoadWorker() = default;
  quint64 nextRequest();
  void runLoad(const QString& key, const QString& scriptFile, const QString& appFolder);
  void answer(const Waiter& waiter, const ScriptLoader::Result& result);

  quint64 lastRequest_ = 0;
  QMutex loadsMutex_;
  // The loads running, by application folder and script file, with the
  // lines waiting for each.
  QHash<QString, QList<Waiter>> runningLoads_;
  // Last member: destroyed first, so running loads finish before the
  // object they report to goes away.
  QThreadPool pool_;
};
