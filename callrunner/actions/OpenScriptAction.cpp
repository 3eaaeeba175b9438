#include "OpenScriptAction.h"

#include "callrunner/FlowPath.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"

StepTask<ActionOutcome> OpenScriptAction::process(Interpreter& interpreter,
                                                  const flowcore::clsModules& node) {
  CallControl& call = interpreter.call();
  const QString target = interpreter.GetNextModuleName(node, QStringLiteral("ScriptName"));
  FlowPath::appendSuffix(interpreter.record().strCallFlow, FlowPath::openScriptSuffix(target));
  call.log(QStringLiteral("New Script :: ") + target);
  co_await call.locateScript(target);
  // A target the set lacks leaves the line without a current script: the
  // next action of this step then fails and its handler logs it.
  call.SelectScript(target);
  co_return ActionOutcome::continueHere();
}
