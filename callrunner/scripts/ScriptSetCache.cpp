#include "ScriptSetCache.h"

#include <QFileInfo>

#include "lineconf/PathResolver.h"

ScriptSetCache& ScriptSetCache::instance() {
  static ScriptSetCache cache;
  return cache;
}

ScriptLoader::Result ScriptSetCache::load(const QString& scriptFile, const QString& appFolder,
                                          const ScriptLoader::Log& log) {
  const std::shared_ptr<Entry> entry = entryFor(scriptFile, appFolder);
  // One load of a file at a time: lines started together wait for the first
  // read instead of each reading the file.
  QMutexLocker lock(&entry->mutex);
  ScriptLoader::Result shared = entry->result;
  shared.scriptSet = entry->scriptSet.lock();
  if (!shared.scriptSet || !unchanged(*entry, appFolder))
    return readAnew(*entry, scriptFile, appFolder, log);
  for (const QString& line : std::as_const(entry->logLines)) log(line);
  return shared;
}

std::shared_ptr<ScriptSetCache::Entry> ScriptSetCache::entryFor(const QString& scriptFile,
                                                                const QString& appFolder) {
  QMutexLocker lock(&mutex_);
  auto& entry = entries_[appFolder + u'\n' + scriptFile];
  if (!entry) entry = std::make_shared<Entry>();
  return entry;
}

ScriptLoader::Result ScriptSetCache::readAnew(Entry& entry, const QString& scriptFile,
                                              const QString& appFolder,
                                              const ScriptLoader::Log& log) {
  entry.logLines.clear();
  QStringList linked;
  ScriptLoader::Result result = ScriptLoader::LoadScriptFile(
      scriptFile, appFolder,
      [&entry, &log](const QString& line) {
        entry.logLines.append(line);
        log(line);
      },
      &linked);
  entry.files.clear();
  entry.files.append(stamp(scriptFile, appFolder));
  for (const QString& name : std::as_const(linked)) entry.files.append(stamp(name, appFolder));
  entry.scriptSet = result.scriptSet;
  entry.result = result;
  entry.result.scriptSet.reset();
  return result;
}

ScriptSetCache::FileStamp ScriptSetCache::stamp(const QString& stored, const QString& appFolder) {
  FileStamp stamp;
  stamp.stored = stored;
  if (stored.isEmpty()) return stamp;
  stamp.path = lineconf::PathResolver::resolve(stored, appFolder);
  const QFileInfo file(stamp.path);
  stamp.exists = file.exists();
  if (stamp.exists) {
    stamp.size = file.size();
    stamp.modified = file.lastModified();
  }
  return stamp;
}

bool ScriptSetCache::unchanged(const Entry& entry, const QString& appFolder) {
  for (const FileStamp& file : entry.files)
    if (!(stamp(file.stored, appFolder) == file)) return false;
  return true;
}
