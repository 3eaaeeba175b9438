#pragma once

#include "PromptModuleObject.h"

namespace flowcore {

// The play-message module: plays its prompt ReplayCount more times with PauseBetn
// seconds between, then goes on to NextModule.
class clsPlayClass : public PromptModuleObject {
 public:
  clsPlayClass();

  void setNextModule(const QString& strNextModule) {
    store(QStringLiteral("NextModule"), strNextModule);
  }
  QString NextModule() const { return readText(QStringLiteral("NextModule")); }
  void setPauseBetn(quint8 bytPauseBetn) { store(QStringLiteral("PauseBetn"), bytPauseBetn); }
  quint8 PauseBetn() const { return readByte(QStringLiteral("PauseBetn")); }
  void setReplayCount(quint8 bytReplayCount) {
    store(QStringLiteral("ReplayCount"), bytReplayCount);
  }
  quint8 ReplayCount() const { return readByte(QStringLiteral("ReplayCount")); }
};

}  // namespace flowcore
