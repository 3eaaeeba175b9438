#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The condition module (kind 13): evaluates its condition on the call log
// and follows OnSuccess or OnFail.
class ConditionAction : public ModuleAction {
 public:
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
