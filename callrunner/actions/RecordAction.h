#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The record module (kind 7): records the caller after its prompt (and beep)
// until the length, a key or the hang-up, then follows OnFinish.
class RecordAction : public ModuleAction {
 public:
  bool needsCaller() const override { return true; }
  StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node) override;
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
  // A key ends the recording when the module's StopOnDigit is set; it never
  // goes into the call's input.
  bool takeKey(Interpreter& interpreter, const flowcore::clsModules& node, QChar key) override;
};
