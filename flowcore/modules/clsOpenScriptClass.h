#pragma once

#include "ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The open-script module: the call continues in the script ScriptName.
class clsOpenScriptClass : public ModuleObject {
 public:
  clsOpenScriptClass();

  void setScriptName(const QString& strScriptName) {
    store(ModuleProperty::ScriptName, strScriptName);
  }
  QString ScriptName() const { return readText(ModuleProperty::ScriptName); }
};

}  // namespace flowcore
