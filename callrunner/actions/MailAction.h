#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The e-mail module (kind 9): sends its mail and follows OnSuccess or OnFail.
class MailAction : public ModuleAction {
 public:
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
