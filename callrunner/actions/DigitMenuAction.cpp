#include "DigitMenuAction.h"

#include "callrunner/FlowPath.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/script/ModuleLinks.h"

StepTask<bool> DigitMenuAction::enter(Interpreter& interpreter, const flowcore::clsModules& node) {
  interpreter.enterDigitMenu(node);
  co_await interpreter.PlayMessage(1);
  co_return false;
}

StepTask<ActionOutcome> DigitMenuAction::process(Interpreter& interpreter,
                                                 const flowcore::clsModules& node) {
  clsFlowData& flow = interpreter.record();
  FlowPath::appendSuffix(flow.strCallFlow, FlowPath::digitMenuSuffix(flow.strDigitString));
  if (flow.strDigitString.isEmpty()) co_return interpreter.follow(node, QStringLiteral("OnTimeout"));
  const QString link = flowcore::ModuleLinks::keyLink(flow.strDigitString[0]);
  const QString target = link.isEmpty() ? QString() : interpreter.GetNextModuleName(node, link);
  if (target.isEmpty()) {
    // No usable link: the menu stays, and the next tick times it out
    // unless another key comes first.
    interpreter.setDigits(QString());
    interpreter.call().setInputTimer(true);
    co_return ActionOutcome::stopKeepTimer();
  }
  co_return ActionOutcome::enter(target);
}
