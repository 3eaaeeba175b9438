#pragma once

#include "callrunner/StepTask.h"
#include "flowcore/script/clsModules.h"
#include "ActionOutcome.h"

class Interpreter;

// The behaviour of one module kind: what entering a module of the kind does
// and what its action does once the step runs it. The interpreter finds the
// action of a module by its kind in its action table.
class ModuleAction {
 public:
  virtual ~ModuleAction() = default;

  // Whether the module waits for the caller or hands the call on: a step
  // whose caller has hung up ends before entering it.
  virtual bool needsCaller() const { return false; }

  // Runs once the module is current and its status is shown; true when its
  // action is to run at once in the same step, false when the module waits
  // (for keys, a recording) or ends the step.
  virtual StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node);

  // The module's action: what it does and which module comes next.
  virtual StepTask<ActionOutcome> process(Interpreter& interpreter,
                                          const flowcore::clsModules& node) = 0;
};
