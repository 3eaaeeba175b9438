#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The digit menu (kind 4): waits for one key and follows that key's link.
class DigitMenuAction : public ModuleAction {
 public:
  bool needsCaller() const override { return true; }
  StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node) override;
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
