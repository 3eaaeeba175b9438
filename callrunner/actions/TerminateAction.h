#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The end module (kind 0): plays its closing prompt to its end and hangs up.
class TerminateAction : public ModuleAction {
 public:
  bool endsCall() const override { return true; }
  StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node) override;
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
