/*
 * Runs the call's three timers on the session object, which receives their timer events, and maps
 * an event's id back to the timer that fired.
 */
#include "CallTimers.h"

#include "callrunner/kernel/InputTimerRule.h"

void CallTimers::setInput(bool on) {
  if (!on) {
    inputTimer_.stop();
  } else if (!inputTimer_.isActive()) {
    inputTimer_.start(InputTimerRule::kIntervalMs, Qt::PreciseTimer, &context_);
  }
}

void CallTimers::startRecord() {
  recordTimer_.start(InputTimerRule::kRecordIntervalMs, Qt::PreciseTimer, &context_);
}

void CallTimers::startPause(int milliseconds) {
  pauseTimer_.start(milliseconds, Qt::PreciseTimer, &context_);
}

std::optional<CallTimers::Timer> CallTimers::take(int timerId) {
  if (timerId == inputTimer_.timerId()) return Timer::Input;
  if (timerId == recordTimer_.timerId()) return Timer::Record;
  if (timerId != pauseTimer_.timerId()) return std::nullopt;
  // Stopped here because a basic timer repeats, and a pause must fire only once.
  pauseTimer_.stop();
  return Timer::Pause;
}
