#pragma once

#include "PromptModuleObject.h"

namespace flowcore {

// The number-input module: collects MinLength to MaxLength keys into DigitBuffer.
class clsNumberClass : public PromptModuleObject {
 public:
  clsNumberClass();

  void setMinLength(quint8 bytMinLength) { store(QStringLiteral("MinLength"), bytMinLength); }
  quint8 MinLength() const { return readByte(QStringLiteral("MinLength")); }
  void setMaxLength(quint8 bytMaxLength) { store(QStringLiteral("MaxLength"), bytMaxLength); }
  quint8 MaxLength() const { return readByte(QStringLiteral("MaxLength")); }
  void setTimeOut(quint8 bytTimeOut) { store(QStringLiteral("TimeOut"), bytTimeOut); }
  quint8 TimeOut() const { return readByte(QStringLiteral("TimeOut")); }
  void setPlayBeep(bool blnPlayBeep) { store(QStringLiteral("PlayBeep"), blnPlayBeep); }
  bool PlayBeep() const { return readFlag(QStringLiteral("PlayBeep")); }
  void setDigitBuffer(const QString& strDigitBuffer) {
    store(QStringLiteral("DigitBuffer"), strDigitBuffer);
  }
  QString DigitBuffer() const { return readText(QStringLiteral("DigitBuffer")); }
  void setPreDefBuffer(const QString& strPreDefBuffer) {
    store(QStringLiteral("PreDefBuffer"), strPreDefBuffer);
  }
  QString PreDefBuffer() const { return readText(QStringLiteral("PreDefBuffer")); }
  void setOnSuccess(const QString& strOnSuccess) {
    store(QStringLiteral("OnSuccess"), strOnSuccess);
  }
  QString OnSuccess() const { return readText(QStringLiteral("OnSuccess")); }
  void setOnTimeOut(const QString& strOnTimeOut) {
    store(QStringLiteral("OnTimeOut"), strOnTimeOut);
  }
  QString OnTimeOut() const { return readText(QStringLiteral("OnTimeOut")); }
};

}  // namespace flowcore
