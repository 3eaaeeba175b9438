#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The query module (kind 8): runs its statement, its values bound, and
// follows OnSuccess, OnNoRecord or OnFail.
class QueryAction : public ModuleAction {
 public:
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
