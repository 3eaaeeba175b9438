#include "callrunner/scripts/ScriptLoadWorker.h"
#include "callrunner/kernel/StepError.h"
#include "CallSession.h"
#include "callrunner/line/LineAddress.h"

void CallSession::LoadScriptFile() {
  // Read off the main thread: a script that takes long to load (a slow disk,
  // thousands of linked files) holds only this line. A call answered before
  // the load ends waits in its connected step.
  scriptLoad_ = ScriptLoadWorker::instance().load(
      line_.files().strScriptFile, line_.files().strClAppPath, this,
      [this](quint64 requestId, const ScriptLoader::Result& loaded) {
        onScriptsLoaded(requestId, loaded);
      });
}

void CallSession::onScriptsLoaded(quint64 requestId, const ScriptLoader::Result& loaded) {
  if (requestId == 0 || requestId != scriptLoad_) return;
  scriptLoad_ = 0;
  scriptSet_ = loaded.scriptSet;
  callModules_.clear();  // copies of the modules of the set read before
  mainScriptKey_ = loaded.mainKey;
  if (!loaded.beepFile.isEmpty()) line_.files().strBeepFileName = loaded.beepFile;
  if (steps_.awaits(WaitFor::ScriptFiles, requestId)) resumeStep();
}

StepTask<void> CallSession::waitForScripts() {
  if (scriptLoad_ == 0) co_return;
  co_await steps_.waitFor(WaitFor::ScriptFiles, scriptLoad_);
}

StepTask<void> CallSession::locateScript(const QString& name) {
  // Names found in the set, and names looked up before, need no disk.
  if (name.trimmed().isEmpty() || locatedScripts_.contains(name)) co_return;
  if (!scriptSet_ || scriptSet_->Item(name) ||
      name.compare(line_.files().strScriptFile, Qt::CaseInsensitive) == 0)
    co_return;
  locatedPath_.clear();
  co_await steps_.waitFor(
      WaitFor::ScriptFiles,
      ScriptLoadWorker::instance().resolve(
          name, line_.files().strClAppPath, this,
          [this](quint64 requestId, const QString& path) { onScriptLocated(requestId, path); }));
  locatedScripts_.insert(name, locatedPath_);
}

void CallSession::onScriptLocated(quint64 requestId, const QString& path) {
  if (requestId == 0 || !steps_.awaits(WaitFor::ScriptFiles, requestId)) return;
  locatedPath_ = path;
  resumeStep();
}

void CallSession::SelectScript(const QString& name) {
  currentScript_.reset();
  if (scriptSet_) {
    currentScript_ = scriptSet_->Item(name);
    // The main script is kept under the path it was read from.
    if (!currentScript_ && name.compare(line_.files().strScriptFile, Qt::CaseInsensitive) == 0)
      currentScript_ = scriptSet_->Item(mainScriptKey_);
    // Other names were found on disk off the main thread (locateScript).
    if (!currentScript_ && locatedScripts_.contains(name))
      currentScript_ = scriptSet_->Item(locatedScripts_.value(name));
  }
  interpreter_.setCurrentModule(flowcore::clsGeneral::STATE_CONNECTED());
}
