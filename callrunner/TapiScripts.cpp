#include "PathResolver.h"
#include "PlaceholderExpander.h"
#include "ScriptLoader.h"
#include "StepError.h"
#include "clsTapi.h"

void clsTapi::LoadScriptFile() {
  const auto loaded = ScriptLoader::LoadScriptFile(record_.strScriptFile, record_.strClAppPath,
                                                   [this](const QString& line) { log(line); });
  scriptSet_ = loaded.scriptSet;
  mainScriptKey_ = loaded.mainKey;
  if (!loaded.beepFile.isEmpty()) record_.strBeepFileName = loaded.beepFile;
}

void clsTapi::SelectScript(const QString& name) {
  currentScript_.reset();
  if (scriptSet_) {
    currentScript_ = scriptSet_->Item(name);
    // The main script is kept under the path it was read from.
    if (!currentScript_ && name.compare(record_.strScriptFile, Qt::CaseInsensitive) == 0)
      currentScript_ = scriptSet_->Item(mainScriptKey_);
    if (!currentScript_ && !name.trimmed().isEmpty())
      currentScript_ =
          scriptSet_->Item(lineconf::PathResolver::resolve(name, record_.strClAppPath));
  }
  record_.strCurrScript = name;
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

QString clsTapi::expand(const QString& text) const {
  return PlaceholderExpander(currentScript_.get(), record_.strClAppPath).ReplacePlaceholders(text);
}

QString clsTapi::expandPrompt(const QString& text) const {
  return PlaceholderExpander(currentScript_.get(), record_.strClAppPath).expandPrompt(text);
}
