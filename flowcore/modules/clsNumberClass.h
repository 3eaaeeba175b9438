/*
 * Gives read-only typed access to the number-input bag; its values are written through
 * Properties() or the prompt setters inherited from PromptModuleObject.
 */
#pragma once

#include "PromptModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The number-input module: collects MinLength to MaxLength keys into DigitBuffer.
class clsNumberClass : public PromptModuleObject {
 public:
  clsNumberClass();

  // These three byte getters go through toUnsignedByte, so a stored value that does not convert
  // makes them throw.
  quint8 MinLength() const { return readByte(ModuleProperty::MinLength); }
  quint8 MaxLength() const { return readByte(ModuleProperty::MaxLength); }
  quint8 TimeOut() const { return readByte(ModuleProperty::TimeOut); }
  bool PlayBeep() const { return readFlag(ModuleProperty::PlayBeep); }
  QString DigitBuffer() const { return readText(ModuleProperty::DigitBuffer); }
  QString PreDefBuffer() const { return readText(ModuleProperty::PreDefBuffer); }
  QString OnSuccess() const { return readText(ModuleProperty::OnSuccess); }
  QString OnTimeOut() const { return readText(ModuleProperty::OnTimeOut); }
};

}  // namespace flowcore
