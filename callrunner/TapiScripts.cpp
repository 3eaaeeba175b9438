#include "callrunner/placeholders/PlaceholderExpander.h"
#include "callrunner/scripts/ScriptLoadWorker.h"
#include "StepError.h"
#include "clsTapi.h"
#include "flowcore/script/PropertyReader.h"

void clsTapi::LoadScriptFile() {
  // Read off the main thread: a script that takes long to load (a slow disk,
  // thousands of linked files) holds only this line. A call answered before
  // the load ends waits in its connected step.
  scriptLoad_ = ScriptLoadWorker::instance().load(
      record_.strScriptFile, record_.strClAppPath, this,
      [this](quint64 requestId, const ScriptLoader::Result& loaded) {
        onScriptsLoaded(requestId, loaded);
      });
}

void clsTapi::onScriptsLoaded(quint64 requestId, const ScriptLoader::Result& loaded) {
  if (requestId == 0 || requestId != scriptLoad_) return;
  scriptLoad_ = 0;
  scriptSet_ = loaded.scriptSet;
  callModules_.clear();  // copies of the modules of the set read before
  mainScriptKey_ = loaded.mainKey;
  if (!loaded.beepFile.isEmpty()) record_.strBeepFileName = loaded.beepFile;
  if (steps_.awaits(WaitFor::ScriptFiles, requestId)) resumeStep();
}

StepTask<void> clsTapi::waitForScripts() {
  if (scriptLoad_ == 0) co_return;
  co_await steps_.waitFor(WaitFor::ScriptFiles, scriptLoad_);
}

StepTask<void> clsTapi::locateScript(const QString& name) {
  // Names found in the set, and names looked up before, need no disk.
  if (name.trimmed().isEmpty() || locatedScripts_.contains(name)) co_return;
  if (!scriptSet_ || scriptSet_->Item(name) ||
      name.compare(record_.strScriptFile, Qt::CaseInsensitive) == 0)
    co_return;
  locatedPath_.clear();
  co_await steps_.waitFor(
      WaitFor::ScriptFiles,
      ScriptLoadWorker::instance().resolve(
          name, record_.strClAppPath, this,
          [this](quint64 requestId, const QString& path) { onScriptLocated(requestId, path); }));
  locatedScripts_.insert(name, locatedPath_);
}

void clsTapi::onScriptLocated(quint64 requestId, const QString& path) {
  if (requestId == 0 || !steps_.awaits(WaitFor::ScriptFiles, requestId)) return;
  locatedPath_ = path;
  resumeStep();
}

void clsTapi::SelectScript(const QString& name) {
  currentScript_.reset();
  if (scriptSet_) {
    currentScript_ = scriptSet_->Item(name);
    // The main script is kept under the path it was read from.
    if (!currentScript_ && name.compare(record_.strScriptFile, Qt::CaseInsensitive) == 0)
      currentScript_ = scriptSet_->Item(mainScriptKey_);
    // Other names were found on disk off the main thread (locateScript).
    if (!currentScript_ && locatedScripts_.contains(name))
      currentScript_ = scriptSet_->Item(locatedScripts_.value(name));
  }
  record_.strIvrsStatus = flowcore::clsGeneral::STATE_CONNECTED();
}

std::shared_ptr<flowcore::clsModules> clsTapi::currentModule() const {
  if (!currentScript_) return nullptr;
  return currentScript_->Item(record_.strIvrsStatus);
}

std::shared_ptr<flowcore::clsModules> clsTapi::requireCurrentModule() const {
  if (!currentScript_)
    throw StepError(StepError::kObjectNotSet, QStringLiteral("The line has no current script"));
  auto node = currentScript_->Item(record_.strIvrsStatus);
  if (!node)
    throw StepError(StepError::kInvalidArgument,
                    QStringLiteral("The script has no module \"%1\"").arg(record_.strIvrsStatus));
  return node;
}

void clsTapi::writeCallValue(const flowcore::clsModules& node, const QString& property,
                             const QVariant& value) {
  flowcore::PropertyReader::require(node, property);  // throws when the module has no such property
  callModules_.setValue(node, property, value);
}

PlaceholderExpander clsTapi::placeholders() const {
  return PlaceholderExpander(currentScript_.get(), &callModules_, record_.strClAppPath);
}

QString clsTapi::expand(const QString& text) const {
  return placeholders().ReplacePlaceholders(text);
}

QString clsTapi::expandPrompt(const QString& text) const {
  return placeholders().expandPrompt(text);
}
