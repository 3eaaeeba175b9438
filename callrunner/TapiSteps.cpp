#include "StepError.h"
#include "Voice.h"
#include "clsTapi.h"

DetachedStep clsTapi::launch(StepTask<void> body) {
  stepActive_ = true;
  try {
    co_await body;
  } catch (...) {
    // The bodies log their own failures; a dropped step ends silently.
  }
  stepActive_ = false;
  cancelled_ = false;
  drainQueuedEvents();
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
  try {
    SelectScript(record_.strScriptFile);
    co_await runStep();
  } catch (const StepCancelled&) {
    throw;
  } catch (const std::exception& error) {
    log(QStringLiteral("<<Error>> Tapi Event :: State :: Error :: %1 : %2")
            .arg(StepError::numberOf(error))
            .arg(StepError::textOf(error)));
  }
}

StepTask<void> clsTapi::digitStep() {
  try {
    co_await runStep();
  } catch (const StepCancelled&) {
    throw;
  } catch (const std::exception& error) {
    logGlobally(QStringLiteral("<<Error>> :: Digit Event : %1 : %2")
                    .arg(StepError::numberOf(error))
                    .arg(StepError::textOf(error)));
  }
}

StepTask<void> clsTapi::endWithoutCallStep() {
  try {
    co_await runStep();
  } catch (const StepCancelled&) {
    throw;
  } catch (const std::exception& error) {
    dispatcherError(2, error);
  }
}

void clsTapi::resumeStep() {
  auto step = std::exchange(suspended_, {});
  awaitedStream_ = 0;
  awaitedMail_ = 0;
  awaitedDatabase_ = 0;
  pauseTimer_.stop();
  if (step) step.resume();
}

void clsTapi::cancelStep() {
  if (!suspended_) return;
  cancelled_ = true;
  resumeStep();
}

void clsTapi::throwIfCancelled() {
  if (cancelled_) throw StepCancelled();
}
