#include "OpenScriptAction.h"

#include "callrunner/kernel/FlowPath.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/PropertyReader.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

// The module's link names a script, not a module of this one: it is taken
// as written.
QString OpenScriptAction::scriptName(Interpreter& interpreter, const flowcore::clsModules& node) {
  try {
    const QString name = P::text(node, Property::ScriptName);
    interpreter.call().log(QStringLiteral("Goto Next Script"));
    return name;
  } catch (const std::exception&) {
    return QString();
  }
}

StepTask<ActionOutcome> OpenScriptAction::process(Interpreter& interpreter,
                                                  const flowcore::clsModules& node) {
  CallControl& call = interpreter.call();
  const QString target = scriptName(interpreter, node);
  FlowPath::appendSuffix(interpreter.record().strCallFlow, FlowPath::openScriptSuffix(target));
  call.log(QStringLiteral("New Script :: ") + target);
  co_await call.scripts().locateScript(target);
  // A target the set lacks leaves the line without a current script: the
  // next action of this step then fails and its handler logs it.
  call.scripts().SelectScript(target);
  co_return ActionOutcome::continueHere();
}
