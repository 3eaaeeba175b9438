#include "ScriptLoader.h"

#include <QFileInfo>
#include <memory>

#include "flowcore/script/ClsScript.h"
#include "flowcore/script/PropertyReader.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/clsGeneral.h"
#include "lineconf/PathResolver.h"

using flowcore::clsGeneral;
using Property = flowcore::ModuleProperty;

ScriptLoader::Result ScriptLoader::LoadScriptFile(const QString& scriptFile,
                                                  const QString& appFolder, const Log& log,
                                                  QList<flowcore::ScriptFileStamp>* stamps) {
  log(QStringLiteral("Processing Script :: ") + scriptFile);
  Result result;
  result.mainKey = scriptFile;
  if (scriptFile.isEmpty()) {
    result.scriptSet = AddDefaultScript(scriptFile, log);
    return result;
  }
  const QString path = lineconf::PathResolver::resolve(scriptFile, appFolder);
  if (scriptFile.endsWith(u'\\') || scriptFile.endsWith(u'/') || !QFileInfo(path).isFile()) {
    if (stamps) {
      stamps->append(flowcore::ScriptFileStamp::ofPath(path));
      stamps->last().stored = scriptFile;
    }
    log(QStringLiteral("Script Not Found "));
    result.scriptSet = AddDefaultScript(scriptFile, log);
    return result;
  }
  flowcore::ClsScript reader;
  // Linked scripts are stored paths too: "\" and letter case as for the main
  // one. One resolver for all of them lists each folder once, however many
  // links need a name matched in it.
  auto links = std::make_shared<lineconf::PathResolver>();
  reader.setPathResolver([appFolder, links](const QString& stored) {
    return links->resolvePath(stored, appFolder);
  });
  // The check above only chose the message: the reader opens the file
  // without blocking and refuses it if what it opened is not a regular file
  // (a pipe or device put in its place since).
  result.scriptSet = reader.ReadAllScript(path);
  if (stamps) {
    *stamps = reader.fileStamps();
    if (!stamps->isEmpty()) stamps->first().stored = scriptFile;
  }
  if (!result.scriptSet) {
    log(QStringLiteral("Invalid Script"));
    log(reader.lastError().text());
    result.scriptSet = AddDefaultScript(scriptFile, log);
    return result;
  }
  for (const auto& error : reader.readErrors()) log(error.text());
  result.mainKey = path;
  if (const auto main = result.scriptSet->Item(path)) {
    if (const auto common = main->Item(clsGeneral::COMMON_NAME())) {
      const auto* beep = flowcore::PropertyReader::find(*common, Property::BeepFileName);
      if (beep && !beep->Value().toString().isEmpty()) {
        result.beepFile = beep->Value().toString();
        log(QStringLiteral("Beep File : ") + result.beepFile);
      }
    }
  }
  return result;
}

std::shared_ptr<flowcore::colLinedeckS> ScriptLoader::AddDefaultScript(const QString& key,
                                                                       const Log& log) {
  auto set = std::make_shared<flowcore::colLinedeckS>();
  log(QStringLiteral("Default Script Added"));
  auto script = set->Add(key);
  auto start = script->Add(clsGeneral::STATE_CONNECTED(), flowcore::mtConnected);
  script->Add(clsGeneral::STATE_END(), flowcore::mtTerminate);
  flowcore::PropertyReader::set(*start, Property::NextModule, clsGeneral::STATE_END());
  return set;
}
