#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The open-script module (kind 12): switches the call to another script,
// whose start module runs in the same step.
class OpenScriptAction : public ModuleAction {
 public:
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;

 private:
  // The script the module names; "" when it names none.
  static QString scriptName(Interpreter& interpreter, const flowcore::clsModules& node);
};
