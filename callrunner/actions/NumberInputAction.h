#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The number input (kind 5): collects MinLength to MaxLength digits, then
// follows OnSuccess, or OnTimeout with fewer.
class NumberInputAction : public ModuleAction {
 public:
  bool needsCaller() const override { return true; }
  StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node) override;
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
