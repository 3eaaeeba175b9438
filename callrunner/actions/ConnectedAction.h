#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The start module (kind 1): its action follows NextModule. Entered by a
// link, it stops the step and leaves the caller in silence.
class ConnectedAction : public ModuleAction {
 public:
  StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node) override;
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
