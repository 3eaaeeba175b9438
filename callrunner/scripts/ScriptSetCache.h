#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <memory>

#include "ScriptLoader.h"
#include "flowcore/script/ScriptFileStamp.h"

// Lines that run the same script file share one parsed copy of it and of the
// scripts it links: a script set is never changed once read (what a call
// writes to a module goes to the line's own CallModuleCopies). A set is
// served again only while every file it was read from still has the stamp
// of the descriptor it was read through (device, inode, size, modification
// and change times), so a file rewritten with its old size and time, or a
// symlink pointed elsewhere, is read again; a stamp too recent to rely on
// is never trusted. A set is freed with the last line that uses it. Loads
// run on worker threads: every member is safe to call from several threads
// at once.
class ScriptSetCache {
 public:
  static ScriptSetCache& instance();

  // ScriptLoader::LoadScriptFile, writing the same log lines for a shared
  // set as for one read anew.
  ScriptLoader::Result load(const QString& scriptFile, const QString& appFolder,
                            const ScriptLoader::Log& log);

 private:
  struct Entry {
    QMutex mutex;
    std::weak_ptr<flowcore::colLinedeckS> scriptSet;
    ScriptLoader::Result result;  // its scriptSet is held by the weak pointer only
    QStringList logLines;
    QList<flowcore::ScriptFileStamp> files;
  };

  static bool unchanged(const Entry& entry, const QString& appFolder);
  std::shared_ptr<Entry> entryFor(const QString& scriptFile, const QString& appFolder);
  static ScriptLoader::Result readAnew(Entry& entry, const QString& scriptFile,
                                       const QString& appFolder, const ScriptLoader::Log& log);

  QMutex mutex_;
  QHash<QString, std::shared_ptr<Entry>> entries_;
};
