#include "callrunner/kernel/StepError.h"
#include "CallSession.h"
#include "callrunner/line/LineAddress.h"
#include "platform/speech/Voice.h"

namespace {

// The log line of a step's failure, by the kind of step: its text before
// the error number and text, and whether it goes to the process's log.
struct StepFailureLine {
  const char* prefix;
  bool global;
};

StepFailureLine failureLineOf(int kind) {
  static const StepFailureLine lines[] = {
      {"<<Error>> Tapi Event :: State :: Error :: ", false},  // Connected
      {"<<Error>> :: Digit Event : ", true},                  // Digit
      {"<<Error>> Tapi Event :: 2 :: Error :: ", false},      // EndWithoutCall
      {"<<Error>> :: IVR Timer :: Error :: ", false},         // InputTick
      {"<<Error>> :: Record Timer :: Error :: ", false},      // RecordTimeOver
  };
  return lines[kind];
}

}  // namespace

// The root of every step: one guard logs what the step's body let through,
// in the form of its kind; a dropped step ends silently.
void CallSession::launch(StepKind kind, StepTask<void> body) {
  steps_.launch(std::move(body),
                [this, kind](const std::exception& error) { logStepFailure(kind, error); });
}

void CallSession::logStepFailure(StepKind kind, const std::exception& error) {
  // A failed time-out tick stops the input timer, so it does not fail again.
  if (kind == StepKind::InputTick) setInputTimer(false);
  const StepFailureLine line = failureLineOf(static_cast<int>(kind));
  const QString text = QString::fromLatin1(line.prefix) +
                       QStringLiteral("%1 : %2")
                           .arg(StepError::numberOf(error))
                           .arg(StepError::textOf(error));
  if (line.global)
    logGlobally(text);
  else
    log(text);
}

StepTask<void> CallSession::connectedStep() {
  co_await scripts_.waitForLoad();
  SelectScript(line_.files().strScriptFile);
  co_await interpreter_.runStep();
}

void CallSession::onPauseOver() {
  if (steps_.awaits(WaitFor::Pause) || steps_.awaits(WaitFor::Events)) resumeStep();
}

void CallSession::resumeStep() {
  timers_.stopPause();
  outcomes_.stopDatabaseBound();
  steps_.resume();
}

void CallSession::cancelStep() {
  timers_.stopPause();
  outcomes_.stopDatabaseBound();
  steps_.cancel();
}

// The caller hung up while a step runs. What needs the caller ends at once;
// what does not (e-mail, a query, a condition) goes on, and so does the
// chain after it up to the first module that needs the caller. The
// disconnection itself is handled when the step is over.
void CallSession::onCallerHungUp() {
  steps_.setCallerGone(true);
  stopSpeech();
  if (StepMachine::needsCaller(steps_.waitingFor())) {
    resumeStep();
  } else if (steps_.waitingFor() == WaitFor::TransferOutcome) {
    outcomes_.failTransfer(QStringLiteral("The caller hung up"));
  }
}
