#include "ScriptSetCache.h"

#include "lineconf/PathResolver.h"

ScriptSetCache& ScriptSetCache::instance() {
  static ScriptSetCache cache;
  return cache;
}

ScriptLoader::Result ScriptSetCache::load(const QString& scriptFile, const QString& appFolder,
                                          const ScriptLoader::Log& log) {
  const std::shared_ptr<Entry> entry = entryFor(scriptFile, appFolder);
  // One load of a file at a time (the load worker already runs one per file;
  // this keeps any other caller from reading it twice at once).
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
  entry.files.clear();
  ScriptLoader::Result result = ScriptLoader::LoadScriptFile(
      scriptFile, appFolder,
      [&entry, &log](const QString& line) {
        entry.logLines.append(line);
        log(line);
      },
      &entry.files);
  entry.scriptSet = result.scriptSet;
  entry.result = result;
  entry.result.scriptSet.reset();
  return result;
}

// stat, not open: it cannot block on a pipe, and a file that is the one read
// has the stamp its descriptor had.
bool ScriptSetCache::unchanged(const Entry& entry, const QString& appFolder) {
  for (const flowcore::ScriptFileStamp& file : entry.files) {
    if (!file.isSettled()) return false;
    const QString path =
        file.stored.isEmpty() ? QString() : lineconf::PathResolver::resolve(file.stored, appFolder);
    if (!flowcore::ScriptFileStamp::ofPath(path).sameContentAs(file)) return false;
  }
  return true;
}
