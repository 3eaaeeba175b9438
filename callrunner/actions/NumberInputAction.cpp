#include "NumberInputAction.h"

#include "callrunner/FlowPath.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"

StepTask<bool> NumberInputAction::enter(Interpreter& interpreter,
                                        const flowcore::clsModules& node) {
  interpreter.enterNumberInput(node);
  co_await interpreter.PlayMessage(1);
  co_return false;
}

StepTask<ActionOutcome> NumberInputAction::process(Interpreter& interpreter,
                                                   const flowcore::clsModules& node) {
  clsFlowData& flow = interpreter.record();
  FlowPath::appendSuffix(flow.strCallFlow, FlowPath::numberInputSuffix(flow.strDigitString));
  if (flow.strDigitString.size() >= flow.bytMinLength)
    co_return interpreter.follow(node, QStringLiteral("OnSuccess"));
  co_return interpreter.follow(node, QStringLiteral("OnTimeout"));
}
