#pragma once

#include "ModuleObject.h"

namespace flowcore {

// A module that plays a prompt: its own properties are followed by the prompt
// trio isTextMsg (speak TextToPlay rather than play the wave file FileName),
// FileName and TextToPlay, then by the common tail.
class PromptModuleObject : public ModuleObject {
 public:
  void setTextToPlay(const QString& strTextToPlay) {
    store(QStringLiteral("TextToPlay"), strTextToPlay);
  }
  QString TextToPlay() const { return readText(QStringLiteral("TextToPlay")); }
  void setFileName(const QString& strFileName) { store(QStringLiteral("FileName"), strFileName); }
  QString FileName() const { return readText(QStringLiteral("FileName")); }
  void setIsTextMsg(bool blnTextMsg) { store(QStringLiteral("isTextMsg"), blnTextMsg); }
  bool isTextMsg() const { return readFlag(QStringLiteral("isTextMsg")); }

 protected:
  explicit PromptModuleObject(const Declarations& ownProperties);
};

}  // namespace flowcore
