#pragma once

#include "PromptModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The play-message module: plays its prompt ReplayCount more times with PauseBetn
// seconds between, then goes on to NextModule.
class clsPlayClass : public PromptModuleObject {
 public:
  clsPlayClass();

  void setNextModule(const QString& strNextModule) {
    store(ModuleProperty::NextModule, strNextModule);
  }
  QString NextModule() const { return readText(ModuleProperty::NextModule); }
  quint8 PauseBetn() const { return readByte(ModuleProperty::PauseBetn); }
  void setReplayCount(quint8 bytReplayCount) { store(ModuleProperty::ReplayCount, bytReplayCount); }
  quint8 ReplayCount() const { return readByte(ModuleProperty::ReplayCount); }
};

}  // namespace flowcore
