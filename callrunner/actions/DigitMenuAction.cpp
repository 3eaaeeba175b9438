/*
 * Runs the digit menu. enter sets the call up for one key and plays the module's message 1, and
 * takeKey passes each key to the interpreter's collector. process follows the link of the first
 * key received, or OnTimeOut when none came.
 */
#include "DigitMenuAction.h"

#include "callrunner/kernel/FlowPath.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/PropertyReader.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

StepTask<bool> DigitMenuAction::enter(Interpreter& interpreter, const flowcore::clsModules& node) {
  startInput(interpreter, node);
  co_await interpreter.PlayMessage(1);
  co_return false;
}

void DigitMenuAction::startInput(Interpreter& interpreter, const flowcore::clsModules& node) {
  clsFlowData& flow = interpreter.record();
  flow.bytMaxLength = 1;
  flow.bytMinLength = 1;
  flow.blnPlayBeep = P::flag(node, Property::PlayBeep);
  // TimeOut is in seconds; a TimeOut of 5 gives 5000 ms.
  flow.lngTimeoutInterval = P::number(node, Property::TimeOut) * 1000;
  flow.blnDigitTimerEnabled = true;
  interpreter.call().log(node.ModuleName() +
                         QStringLiteral(" :: Timeout %1").arg(flow.lngTimeoutInterval));
}

bool DigitMenuAction::takeKey(Interpreter& interpreter, const flowcore::clsModules&, QChar key) {
  return interpreter.collectKey(key);
}

StepTask<ActionOutcome> DigitMenuAction::process(Interpreter& interpreter,
                                                 const flowcore::clsModules& node) {
  clsFlowData& flow = interpreter.record();
  // The keys go into the call's flow path before any branch, the empty time-out case included.
  FlowPath::appendSuffix(flow.strCallFlow, FlowPath::digitMenuSuffix(flow.strDigitString));
  if (flow.strDigitString.isEmpty()) co_return interpreter.follow(node, Property::OnTimeOut);
  // An empty link name means the key has no link kind; a key with a kind whose link is unset gives
  // an empty target below.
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
