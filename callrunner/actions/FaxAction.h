#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The fax module (kind 10): this server sends no faxes, so the module logs
// the fax and takes its failure link.
class FaxAction : public ModuleAction {
 public:
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
