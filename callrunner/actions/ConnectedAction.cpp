/*
 * The start module's action: entered by a link it plays nothing and returns false, and processed
 * it follows NextModule.
 */
#include "ConnectedAction.h"

#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"

using Property = flowcore::ModuleProperty;

StepTask<bool> ConnectedAction::enter(Interpreter&, const flowcore::clsModules&) {
  co_return false;
}

StepTask<ActionOutcome> ConnectedAction::process(Interpreter& interpreter,
                                                 const flowcore::clsModules& node) {
  co_return interpreter.follow(node, Property::NextModule);
}
