/*
 * Records the caller for a record module: enter sets the length, plays the prompt and an optional
 * beep, then starts recording; takeKey may stop it early; process always follows OnFinish once the
 * step goes on.
 */
#include "RecordAction.h"

#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/ValueConversion.h"
#include "flowcore/script/PropertyReader.h"
#include "platform/speech/Voice.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

StepTask<bool> RecordAction::enter(Interpreter& interpreter, const flowcore::clsModules& node) {
  CallControl& call = interpreter.call();
  clsFlowData& flow = interpreter.record();
  // The length goes into the call's record as a qint16 through a plain cast.
  flow.intRecordTime = static_cast<qint16>(P::number(node, Property::RecordLen));
  call.log(node.ModuleName() + QStringLiteral(" :: Recording "));
  co_await interpreter.PlayMessage(0);
  // The beep is awaited before StartRecording, so it is never part of the recording.
  if (P::flag(node, Property::PlayBeep))
    co_await call.media().PlayPromptFile(interpreter.lineFiles().strBeepFileName, speech::Voice::SVSFDefault);
  call.media().StartRecording();
  // A recording that could not start moves on at once.
  co_return !flow.blnRecord;
}

bool RecordAction::takeKey(Interpreter& interpreter, const flowcore::clsModules& node, QChar) {
  const auto* stop = P::find(node, Property::StopOnDigit);
  // A missing StopOnDigit, or one whose value is not true, leaves the key untaken (false).
  if (!stop || !flowcore::ValueConversion::toBoolean(stop->Value())) return false;
  interpreter.StopRecording();
  return true;
}

StepTask<ActionOutcome> RecordAction::process(Interpreter& interpreter,
                                              const flowcore::clsModules& node) {
  co_return interpreter.follow(node, Property::OnFinish);
}
