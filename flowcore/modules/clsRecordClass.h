#pragma once

#include "PromptModuleObject.h"

namespace flowcore {

// The record module: records the caller for up to RecordLen seconds.
class clsRecordClass : public PromptModuleObject {
 public:
  clsRecordClass();

  void setRecordFileName(const QString& strRecordFileName) {
    store(QStringLiteral("RecordFileName"), strRecordFileName);
  }
  QString RecordFileName() const { return readText(QStringLiteral("RecordFileName")); }
  void setStopOnDigit(bool blnStopOnDigit) { store(QStringLiteral("StopOnDigit"), blnStopOnDigit); }
  bool StopOnDigit() const { return readFlag(QStringLiteral("StopOnDigit")); }
  void setPlayBeep(bool blnPlayBeep) { store(QStringLiteral("PlayBeep"), blnPlayBeep); }
  bool PlayBeep() const { return readFlag(QStringLiteral("PlayBeep")); }
  void setOnFinish(const QString& strOnFinish) { store(QStringLiteral("OnFinish"), strOnFinish); }
  QString OnFinish() const { return readText(QStringLiteral("OnFinish")); }
  void setRecordLen(qint16 bytRecordLen) { store(QStringLiteral("RecordLen"), bytRecordLen); }
  qint16 RecordLen() const { return readShort(QStringLiteral("RecordLen")); }
};

}  // namespace flowcore
