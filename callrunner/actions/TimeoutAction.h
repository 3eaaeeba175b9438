#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The time-out module (kind 2): plays its prompt when entered, and again
// without waiting as it moves on to NextModule.
class TimeoutAction : public ModuleAction {
 public:
  StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node) override;
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
