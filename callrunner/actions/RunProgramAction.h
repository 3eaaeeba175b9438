#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The run-program module (kind 11): starts its program with its arguments
// and follows OnSuccess, or OnFail when it could not start.
class RunProgramAction : public ModuleAction {
 public:
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
