#pragma once

#include "ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The condition module: checks Condition and branches on the outcome.
class clsConditionClass : public ModuleObject {
 public:
  clsConditionClass();

  QString Condition() const { return readText(ModuleProperty::Condition); }
  QString OnSuccess() const { return readText(ModuleProperty::OnSuccess); }
  QString OnFail() const { return readText(ModuleProperty::OnFail); }
  QString DefaultExt() const { return readText(ModuleProperty::DefaultExt); }
};

}  // namespace flowcore
