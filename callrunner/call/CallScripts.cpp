#include "CallScripts.h"

#include "callrunner/scripts/ScriptLoadWorker.h"

CallScripts::CallScripts(QObject& context, LineFiles& files, StepMachine& steps,
                         std::function<void()> resumeStep)
    : context_(context), files_(files), steps_(steps), resumeStep_(std::move(resumeStep)) {}

void CallScripts::load() {
  // Read off the main thread: a script that takes long to load (a slow disk,
  // thousands of linked files) holds only this line. A call answered before
  // the load ends waits in its connected step.
  load_ = ScriptLoadWorker::instance().load(
      files_.strScriptFile, files_.strClAppPath, &context_,
      [this](quint64 requestId, const ScriptLoader::Result& loaded) {
        onLoaded(requestId, loaded);
      });
}

void CallScripts::onLoaded(quint64 requestId, const ScriptLoader::Result& loaded) {
  if (requestId == 0 || requestId != load_) return;
  load_ = 0;
  scriptSet_ = loaded.scriptSet;
  callModules_.clear();  // copies of the modules of the set read before
  mainScriptKey_ = loaded.mainKey;
  if (!loaded.beepFile.isEmpty()) files_.strBeepFileName = loaded.beepFile;
  if (steps_.awaits(WaitFor::ScriptFiles, requestId)) resumeStep_();
}

StepTask<void> CallScripts::waitForLoad() {
  if (load_ == 0) co_return;
  co_await steps_.waitFor(WaitFor::ScriptFiles, load_);
}

StepTask<void> CallScripts::locate(const QString& name) {
  // Names found in the set, and names looked up before, need no disk.
  if (name.trimmed().isEmpty() || located_.contains(name)) co_return;
  if (!scriptSet_ || scriptSet_->Item(name) ||
      name.compare(files_.strScriptFile, Qt::CaseInsensitive) == 0)
    co_return;
  locatedPath_.clear();
  co_await steps_.waitFor(
      WaitFor::ScriptFiles,
      ScriptLoadWorker::instance().resolve(
          name, files_.strClAppPath, &context_,
          [this](quint64 requestId, const QString& path) { onLocated(requestId, path); }));
  located_.insert(name, locatedPath_);
}

void CallScripts::onLocated(quint64 requestId, const QString& path) {
  if (requestId == 0 || !steps_.awaits(WaitFor::ScriptFiles, requestId)) return;
  locatedPath_ = path;
  resumeStep_();
}

void CallScripts::select(const QString& name) {
  current_.reset();
  if (!scriptSet_) return;
  current_ = scriptSet_->Item(name);
  // The main script is kept under the path it was read from.
  if (!current_ && name.compare(files_.strScriptFile, Qt::CaseInsensitive) == 0)
    current_ = scriptSet_->Item(mainScriptKey_);
  // Other names were found on disk off the main thread (locate).
  if (!current_ && located_.contains(name)) current_ = scriptSet_->Item(located_.value(name));
}
