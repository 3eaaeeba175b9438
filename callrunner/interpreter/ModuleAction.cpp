#include "ModuleAction.h"

#include "CallControl.h"
#include "Interpreter.h"

StepTask<bool> ModuleAction::enter(Interpreter& interpreter, const flowcore::clsModules& node) {
  interpreter.call().log(node.ModuleName());
  co_return true;
}
