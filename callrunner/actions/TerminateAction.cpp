/*
 * Ends the call for an end module: enter plays its prompt and waits until the voice has spoken
 * everything; process then hangs up and returns stop.
 */
#include "TerminateAction.h"

#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "platform/speech/Voice.h"

StepTask<bool> TerminateAction::enter(Interpreter& interpreter, const flowcore::clsModules& node) {
  interpreter.call().log(node.ModuleName());
  co_await interpreter.PlayMessage(0);
  // Returns once everything queued on the voice has been spoken.
  co_await interpreter.call().media().PlayText(QString(), speech::Voice::SVSFDefault);
  co_return true;
}

StepTask<ActionOutcome> TerminateAction::process(Interpreter& interpreter,
                                                 const flowcore::clsModules&) {
  // Hangs up before returning stop, so no further module is followed.
  interpreter.endCall();
  co_return ActionOutcome::stop();
}
