#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The play module (kind 3): its prompt ReplayCount times, each followed by a
// pause of PauseBetn seconds, then NextModule.
class PlayAction : public ModuleAction {
 public:
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
};
