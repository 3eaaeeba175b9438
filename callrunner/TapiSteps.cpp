#include "StepError.h"
#include "Voice.h"
#include "clsTapi.h"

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
DetachedStep clsTapi::launch(StepKind kind, StepTask<void> body) {
  stepActive_ = true;
  try {
    co_await body;
  } catch (const StepCancelled&) {
  } catch (const std::exception& error) {
    logStepFailure(kind, error);
  }
  stepActive_ = false;
  cancelled_ = false;
  drainQueuedEvents();
}

void clsTapi::logStepFailure(StepKind kind, const std::exception& error) {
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

StepTask<void> clsTapi::runStep() {
  int actions = 0;
  for (;;) {
    if (++actions > kMaxActionsPerStep) {
      // A loop of links through modules that never wait for the caller.
      log(QStringLiteral("Process Module :: Stopped after %1 modules without waiting for the "
                         "caller; ending the call")
              .arg(kMaxActionsPerStep));
      record_.strIvrsStatus.clear();
      record_.blnDigitTimerEnabled = false;
      endCallAction();
      break;
    }
    const ActionOutcome outcome = co_await ProcessModule();
    if (outcome.kind == ActionOutcome::Kind::StopKeepTimer) co_return;
    if (outcome.kind == ActionOutcome::Kind::ContinueHere) continue;
    if (outcome.kind == ActionOutcome::Kind::Enter && co_await GotoModule(outcome.target)) continue;
    break;
  }
  setInputTimer(record_.blnDigitTimerEnabled);
}

StepTask<void> clsTapi::connectedStep() {
  SelectScript(record_.strScriptFile);
  co_await runStep();
}

void clsTapi::suspendFor(std::coroutine_handle<> step, WaitFor kind, quint64 request) {
  suspended_ = step;
  waitingFor_ = kind;
  awaitedRequest_ = request;
}

bool clsTapi::awaits(WaitFor kind, quint64 request) const {
  return suspended_ && waitingFor_ == kind && awaitedRequest_ == request;
}

void clsTapi::onPauseOver() {
  if (awaits(WaitFor::Pause) || awaits(WaitFor::Events)) resumeStep();
}

void clsTapi::resumeStep() {
  auto step = std::exchange(suspended_, {});
  waitingFor_ = WaitFor::Nothing;
  awaitedRequest_ = 0;
  pauseTimer_.stop();
  if (step) step.resume();
}

void clsTapi::cancelStep() {
  if (!suspended_) return;
  cancelled_ = true;
  resumeStep();
}

// The caller hung up while a step runs. What needs the caller ends at once;
// what does not (e-mail, a query, a condition) goes on, and so does the
// chain after it up to the first module that needs the caller. The
// disconnection itself is handled when the step is over.
void clsTapi::onCallerHungUp() {
  callerGone_ = true;
  stopSpeech();
  if (needsCaller(waitingFor_)) {
    resumeStep();
  } else if (waitingFor_ == WaitFor::TransferOutcome) {
    transferOutcome_ = false;
    transferError_ = QStringLiteral("The caller hung up");
    resumeStep();
  }
}

void clsTapi::throwIfCancelled() {
  if (cancelled_) throw StepCancelled();
}
