#pragma once

#include <QChar>

#include "ActionOutcome.h"
#include "callrunner/kernel/StepTask.h"
#include "flowcore/script/clsModules.h"

class Interpreter;

// The behaviour of one module kind: what entering a module of the kind does,
// what its action does once the step runs it, what a caller's key does
// while it is current and what leaving it keeps. The interpreter finds the
// action of a module by its kind in its action table and never asks the
// kind itself.
class ModuleAction {
 public:
  virtual ~ModuleAction() = default;

  // Whether the module waits for the caller or hands the call on: a step
  // whose caller has hung up ends before entering it.
  virtual bool needsCaller() const { return false; }

  // Whether a module of the kind ends the call: only such a module is taken
  // as the script's end module.
  virtual bool endsCall() const { return false; }

  // Runs once the module is current and its status is shown; true when its
  // action is to run at once in the same step, false when the module waits
  // (for keys, a recording) or ends the step.
  virtual StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node);

  // The module's action: what it does and which module comes next.
  virtual StepTask<ActionOutcome> process(Interpreter& interpreter,
                                          const flowcore::clsModules& node) = 0;

  // A key of the caller while the module is current; true when it completes
  // what the module waits for and a step is to run. Most kinds take digit
  // keys into the call's input and ignore "*" and "#".
  virtual bool takeKey(Interpreter& interpreter, const flowcore::clsModules& node, QChar key);

  // The step leaves the module for another one.
  virtual void leave(Interpreter& interpreter, const flowcore::clsModules& node);

  // What a key does in a module whose kind has no action of its own, and
  // by default: a digit goes into the call's input, any other key is ignored.
  static bool takeDigitKey(Interpreter& interpreter, QChar key);
};
