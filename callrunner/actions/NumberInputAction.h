#pragma once

#include "KeyInputAction.h"

// The number input (kind 5): collects MinLength to MaxLength digits, then
// follows OnSuccess, or OnTimeOut with fewer.
class NumberInputAction : public KeyInputAction {
 public:
  StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node) override;
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;

 private:
  // Sets the call's input up for the module's lengths and TimeOut, starting
  // from its PreDefBuffer.
  static void startInput(Interpreter& interpreter, const flowcore::clsModules& node);
};
