/*
 * Typed getters, plus a setter for the length, over the record module's property bag; each reads
 * or writes one ModuleProperty entry by its key.
 */
#pragma once

#include "PromptModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The record module: records the caller for up to RecordLen seconds.
class clsRecordClass : public PromptModuleObject {
 public:
  clsRecordClass();

  QString RecordFileName() const { return readText(ModuleProperty::RecordFileName); }
  bool StopOnDigit() const { return readFlag(ModuleProperty::StopOnDigit); }
  bool PlayBeep() const { return readFlag(ModuleProperty::PlayBeep); }
  QString OnFinish() const { return readText(ModuleProperty::OnFinish); }
  // The setter and the getter both use qint16 for the length, and the getter reads it through
  // readShort.
  void setRecordLen(qint16 bytRecordLen) { store(ModuleProperty::RecordLen, bytRecordLen); }
  qint16 RecordLen() const { return readShort(ModuleProperty::RecordLen); }
};

}  // namespace flowcore
