#pragma once

#include "PromptModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The time-out handling module: a prompt, then on to the next module.
class clsTimeOut : public PromptModuleObject {
 public:
  clsTimeOut();

  void setNextModule(const QString& strNextModule) {
    store(ModuleProperty::NextModule, strNextModule);
  }
  QString NextModule() const { return readText(ModuleProperty::NextModule); }
};

}  // namespace flowcore
