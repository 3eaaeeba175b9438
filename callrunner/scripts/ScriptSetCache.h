#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <memory>

#include "ScriptLoader.h"

// Lines that run the same script file share one parsed copy of it and of the
// scripts it links: a script set is never changed once read (what a call
// writes to a module goes to the line's own CallModuleCopies). A set is read
// again when one of its files has changed on disk, and freed with the last
// line that uses it. Loads run on worker threads: every member is safe to
// call from several threads at once.
class ScriptSetCache {
 public:
  static ScriptSetCache& instance();

  // ScriptLoader::LoadScriptFile, writing the same log lines for a shared
  // set as for one read anew.
  ScriptLoader::Result load(const QString& scriptFile, const QString& appFolder,
                            const ScriptLoader::Log& log);

 private:
  // A file as it stood when the set was read: the stored name, where it
  // resolved to, and its size and time (or that it was missing).
  struct FileStamp {
    QString stored;
    QString path;
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const FileStamp&) const = default;
  };
  struct Entry {
    QMutex mutex;
    std::weak_ptr<flowcore::colLinedeckS> scriptSet;
    ScriptLoader::Result result;  // its scriptSet is held by the weak pointer only
    QStringList logLines;
    QList<FileStamp> files;
  };

  static FileStamp stamp(const QString& stored, const QString& appFolder);
  static bool unchanged(const Entry& entry, const QString& appFolder);
  std::shared_ptr<Entry> entryFor(const QString& scriptFile, const QString& appFolder);
  static ScriptLoader::Result readAnew(Entry& entry, const QString& scriptFile,
                                       const QString& appFolder, const ScriptLoader::Log& log);

  QMutex mutex_;
  QHash<QString, std::shared_ptr<Entry>> entries_;
};
