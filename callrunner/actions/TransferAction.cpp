#include "TransferAction.h"

#include "callrunner/kernel/FlowPath.h"
#include "callrunner/kernel/StepError.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/PropertyReader.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

namespace {

// How long a failed transfer holds the caller before the script goes on.
constexpr int kPauseAfterFailedTransferMs = 3000;

}  // namespace

StepTask<bool> TransferAction::enter(Interpreter& interpreter, const flowcore::clsModules& node) {
  interpreter.call().log(node.ModuleName());
  co_await interpreter.PlayMessage(0);
  co_return true;
}

// No link is followed: a transfer leaves no current module, and the step's
// next action ends the line's part of the call.
StepTask<ActionOutcome> TransferAction::process(Interpreter& interpreter,
                                                const flowcore::clsModules& node) {
  const QString extension = P::text(node, Property::DefaultExt);
  co_await TransferCall(interpreter, extension);
  co_return ActionOutcome::continueHere();
}

StepTask<void> TransferAction::TransferCall(Interpreter& interpreter, QString extension) {
  CallControl& call = interpreter.call();
  clsFlowData& flow = interpreter.record();
  call.log(QStringLiteral("Transfer Call :: Extension : ") + extension);
  // The one point inside a step where waiting events are handled.
  co_await call.yieldToEvents();
  const QString target = interpreter.expand(extension);
  FlowPath::appendSuffix(flow.strCallFlow, FlowPath::transferSuffix(target));
  // Named, not a temporary of the co_await expression: g++ 12 destroys
  // temporaries of a co_await expression twice.
  auto answered = call.outcomes().transfer(target);
  const TransferOutcome outcome = co_await answered;
  if (!outcome.succeeded) {
    call.log(QStringLiteral("<<Error>> :: Transfer Call :: Error :: %1 : %2")
                 .arg(StepError::kInvalidArgument)
                 .arg(outcome.error));
    if (call.callIsUp()) {
      co_await call.pause(kPauseAfterFailedTransferMs);
      // "tranferring" is the status text's fixed wording: not a typo to mend.
      call.writeStatus(QStringLiteral("Error while tranferring call ..."));
    }
  }
  interpreter.setDigits(QString());
  interpreter.setCurrentModule(QString());
}
