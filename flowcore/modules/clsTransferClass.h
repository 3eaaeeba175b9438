#pragma once

#include "PromptModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The transfer module: plays its prompt and transfers the call to DefaultExt.
class clsTransferClass : public PromptModuleObject {
 public:
  clsTransferClass();

  QString DefaultExt() const { return readText(ModuleProperty::DefaultExt); }
};

}  // namespace flowcore
