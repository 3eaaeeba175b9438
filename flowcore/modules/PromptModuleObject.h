#pragma once

#include "ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// A module that plays a prompt: its own properties are followed by the prompt
// trio isTextMsg (speak TextToPlay rather than play the wave file FileName),
// FileName and TextToPlay, then by the common tail.
class PromptModuleObject : public ModuleObject {
 public:
  void setTextToPlay(const QString& strTextToPlay) {
    store(ModuleProperty::TextToPlay, strTextToPlay);
  }
  QString TextToPlay() const { return readText(ModuleProperty::TextToPlay); }
  void setFileName(const QString& strFileName) { store(ModuleProperty::FileName, strFileName); }
  QString FileName() const { return readText(ModuleProperty::FileName); }
  void setIsTextMsg(bool blnTextMsg) { store(ModuleProperty::isTextMsg, blnTextMsg); }
  bool isTextMsg() const { return readFlag(ModuleProperty::isTextMsg); }

 protected:
  explicit PromptModuleObject(const Declarations& ownProperties);
};

}  // namespace flowcore
