/*
 * Loads a script together with the scripts it links into one shared set, and saves a script so
 * that the old file is replaced only once the new one is whole. ReadAllScript resets the errors
 * and stamps, then reads the main script through readStamped. collectLinks then takes the common
 * module's script names, and collectLinkedScript adds each name not yet in the set and recurses
 * into it. Each read replaces lastError_; a linked script's failure is also appended to
 * readErrors_.
 */
#include "ClsScript.h"

#include <QSaveFile>

#include "flowcore/FlowcoreError.h"
#include "ScriptFileReader.h"
#include "ScriptFileWriter.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/clsGeneral.h"

namespace flowcore {

std::shared_ptr<colIVRS> ClsScript::ReadScript(const QString& aScriptName) {
  // Cleared first, so a successful read leaves an empty reason.
  lastError_ = ScriptError();
  ScriptError error;
  auto script = ScriptFileReader::readFile(aScriptName, &error);
  if (!script) lastError_ = error;
  return script;
}

std::shared_ptr<colIVRS> ClsScript::readStamped(const QString& storedName, const QString& path) {
  lastError_ = ScriptError();
  ScriptError error;
  ScriptFileStamp stamp;
  auto script = ScriptFileReader::readFile(path, &error, &stamp);
  // The stamp is recorded under the asked name even when the read fails, so a missing file is
  // still listed.
  stamp.stored = storedName;
  fileStamps_.append(stamp);
  if (!script) lastError_ = error;
  return script;
}

std::shared_ptr<colLinedeckS> ClsScript::ReadAllScript(const QString& aScriptName) {
  readErrors_.clear();
  fileStamps_.clear();
  // The main script is read from its own name; only linked names go through the resolver.
  auto script = readStamped(aScriptName, aScriptName);
  if (!script) {
    readErrors_.append(lastError_);
    return nullptr;
  }
  if (!scriptSet_) scriptSet_ = std::make_shared<colLinedeckS>();
  // If a set from an earlier load already holds this name, the fresh read is dropped and its links
  // are not walked again.
  if (scriptSet_->Item(aScriptName)) return scriptSet_;
  // A FlowcoreError from adding or linking leaves in the set whatever was added before it and
  // answers nullptr.
  try {
    scriptSet_->AddCollection(script, aScriptName);
    collectLinks(*script);
  } catch (const FlowcoreError& failure) {
    lastError_ = ScriptError(aScriptName, 0, failure.message());
    return nullptr;
  }
  lastError_ = ScriptError();  // linked scripts that failed are in readErrors()
  return scriptSet_;
}

// A script already in the set is not read again: that ends cycles and
// repeated links.
void ClsScript::collectLinkedScript(const QString& scriptName) {
  if (scriptSet_->Item(scriptName)) return;
  auto script = readStamped(scriptName, resolvePath_ ? resolvePath_(scriptName) : scriptName);
  if (!script) {
    readErrors_.append(lastError_);
    return;
  }
  // Added before its links are walked, so a link back to it stops at the check in
  // collectLinkedScript.
  scriptSet_->AddCollection(script, scriptName);
  collectLinks(*script);
}

void ClsScript::collectLinks(const colIVRS& script) {
  const auto node = script.Item(clsGeneral::COMMON_NAME());
  if (!node) return;
  const auto common = std::dynamic_pointer_cast<clsCommon>(node->getModule());
  if (!common) return;
  // By the whole list: ScriptName's 16-bit index would wrap after 32767 links.
  for (const QString& name : common->ScriptNames()) collectLinkedScript(name);
}

bool ClsScript::SaveScript(const QString& strFileName, const colIVRS& objColIVRS) {
  lastError_ = ScriptError();
  // Checked before any formatting, so no file is touched.
  if (objColIVRS.Count() < 2) {
    lastError_ = ScriptError(strFileName, 0, QStringLiteral("A script needs at least two modules"));
    return false;
  }
  QString reason;
  std::optional<QByteArray> bytes;
  try {
    // format either answers nullopt with a reason or throws; both paths end in the same error
    // below.
    bytes = ScriptFileWriter::format(objColIVRS, &reason);
  } catch (const FlowcoreError& failure) {
    reason = failure.message();
  }
  if (!bytes) {
    lastError_ = ScriptError(strFileName, 0, reason);
    return false;
  }
  // QSaveFile writes to a temporary file and replaces strFileName only on commit, so a failure
  // leaves the old file in place.
  QSaveFile file(strFileName);
  if (!file.open(QIODevice::WriteOnly)) {
    lastError_ = ScriptError(
        strFileName, 0, QStringLiteral("The file cannot be created: %1").arg(file.errorString()));
    return false;
  }
  // A short write counts as a failure, just as a failed commit does.
  if (file.write(*bytes) != bytes->size() || !file.commit()) {
    lastError_ = ScriptError(
        strFileName, 0, QStringLiteral("The file cannot be written: %1").arg(file.errorString()));
    return false;
  }
  return true;
}

}  // namespace flowcore
