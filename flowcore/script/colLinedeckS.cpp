/*
 * Adds scripts to a set under their names, recording each name as ScriptName before the add, even
 * when the add then fails.
 */
#include "colLinedeckS.h"

namespace flowcore {

void colLinedeckS::AddCollection(std::shared_ptr<colIVRS> oColIVRS, const QString& astrScriptName) {
  scriptName_ = astrScriptName;
  scripts_.add(astrScriptName, std::move(oColIVRS));
}

std::shared_ptr<colIVRS> colLinedeckS::Add(const QString& astrScriptName) {
  scriptName_ = astrScriptName;
  auto script = std::make_shared<colIVRS>();
  scripts_.add(astrScriptName, script);
  return script;
}

}  // namespace flowcore
