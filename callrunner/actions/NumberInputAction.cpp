/*
 * Runs the number input. enter sets lengths, beep and time-out from the module, seeds the digits
 * from the expanded PreDefBuffer, and plays message 1. process records the digits in the flow path
 * and picks OnSuccess when at least MinLength were collected.
 */
#include "NumberInputAction.h"

#include "callrunner/kernel/FlowPath.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/PropertyReader.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

StepTask<bool> NumberInputAction::enter(Interpreter& interpreter,
                                        const flowcore::clsModules& node) {
  startInput(interpreter, node);
  co_await interpreter.PlayMessage(1);
  co_return false;
}

void NumberInputAction::startInput(Interpreter& interpreter, const flowcore::clsModules& node) {
  clsFlowData& flow = interpreter.record();
  // The cast keeps only the low 8 bits: a MaxLength of 300 becomes 44.
  flow.bytMaxLength = static_cast<quint8>(P::number(node, Property::MaxLength));
  flow.bytMinLength = static_cast<quint8>(P::number(node, Property::MinLength));
  flow.blnPlayBeep = P::flag(node, Property::PlayBeep);
  flow.lngTimeoutInterval = P::number(node, Property::TimeOut) * 1000;
  flow.blnDigitTimerEnabled = true;
  // The seeded digits are the ones process measures, so a PreDefBuffer of "12" with MinLength 2
  // can succeed without a key from the caller.
  interpreter.setDigits(interpreter.expand(P::text(node, Property::PreDefBuffer)));
  interpreter.call().log(node.ModuleName() + QStringLiteral(" :: Length %1-%2 :  : Timeout %3")
                                                 .arg(flow.bytMinLength)
                                                 .arg(flow.bytMaxLength)
                                                 .arg(flow.lngTimeoutInterval));
}

StepTask<ActionOutcome> NumberInputAction::process(Interpreter& interpreter,
                                                   const flowcore::clsModules& node) {
  clsFlowData& flow = interpreter.record();
  FlowPath::appendSuffix(flow.strCallFlow, FlowPath::numberInputSuffix(flow.strDigitString));
  // Only the minimum is checked here: 2 digits with MinLength 3 take OnTimeOut.
  if (flow.strDigitString.size() >= flow.bytMinLength)
    co_return interpreter.follow(node, Property::OnSuccess);
  co_return interpreter.follow(node, Property::OnTimeOut);
}
