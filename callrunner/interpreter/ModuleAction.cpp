/*
 * Default behaviour for module kinds: entering logs the module's name and runs its action at once,
 * leaving does nothing, keys follow the digit rule.
 */
#include "ModuleAction.h"

#include "CallControl.h"
#include "Interpreter.h"

StepTask<bool> ModuleAction::enter(Interpreter& interpreter, const flowcore::clsModules& node) {
  interpreter.call().log(node.ModuleName());
  co_return true;
}

bool ModuleAction::takeKey(Interpreter& interpreter, const flowcore::clsModules&, QChar key) {
  return takeDigitKey(interpreter, key);
}

void ModuleAction::leave(Interpreter&, const flowcore::clsModules&) {}

bool ModuleAction::takeDigitKey(Interpreter& interpreter, QChar key) {
  // Only "0" to "9" reach the input; "*", "#" and other keys answer false, so no step runs.
  if (key < u'0' || key > u'9') return false;
  return interpreter.collectKey(key);
}
