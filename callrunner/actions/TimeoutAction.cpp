/*
 * Handles the time-out module: enter plays message 0; process takes the NextModule link, then
 * plays message 1.
 */
#include "TimeoutAction.h"

#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"

using Property = flowcore::ModuleProperty;

StepTask<bool> TimeoutAction::enter(Interpreter& interpreter, const flowcore::clsModules& node) {
  interpreter.call().log(node.ModuleName());
  co_await interpreter.PlayMessage(0);
  co_return true;
}

StepTask<ActionOutcome> TimeoutAction::process(Interpreter& interpreter,
                                               const flowcore::clsModules& node) {
  // The link is taken before message 1 plays, so the outcome returned is fixed first.
  const ActionOutcome next = interpreter.follow(node, Property::NextModule);
  co_await interpreter.PlayMessage(1);
  co_return next;
}
