#pragma once

#include "ModuleObject.h"

namespace flowcore {

// The open-script module: the call continues in the script ScriptName.
class clsOpenScriptClass : public ModuleObject {
 public:
  clsOpenScriptClass();

  void setScriptName(const QString& strScriptName) {
    store(QStringLiteral("ScriptName"), strScriptName);
  }
  QString ScriptName() const { return readText(QStringLiteral("ScriptName")); }
};

}  // namespace flowcore
