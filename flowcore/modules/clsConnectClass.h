#pragma once

#include "ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The start-of-call module ("[Connected]"): where every call begins.
class clsConnectClass : public ModuleObject {
 public:
  clsConnectClass();

  void setNextModule(const QString& strNextModule) {
    store(ModuleProperty::NextModule, strNextModule);
  }
  QString NextModule() const { return readText(ModuleProperty::NextModule); }
};

}  // namespace flowcore
