/*
 * Runs at most one step per line: launch marks the machine active, events delivered meanwhile
 * queue, and they run in order once the step ends; resume and cancel act on the suspended step,
 * cancel through a flag its wait checks on waking.
 */
#include "StepMachine.h"

#include <utility>

DetachedStep StepMachine::launch(StepTask<void> body, FailureHandler onFailure) {
  active_ = true;
  try {
    co_await body;
  } catch (const StepCancelled&) {
  } catch (const std::exception& error) {
    if (onFailure) onFailure(error);
  }
  active_ = false;
  // Reset here, so the next step's waits do not throw.
  cancelled_ = false;
  drainQueuedEvents();
}

void StepMachine::deliver(std::function<void()> event) {
  if (active_) {
    queuedEvents_.push_back(std::move(event));
    return;
  }
  event();
}

void StepMachine::drainQueuedEvents() {
  // An event that launches a new step sets active_ again and stops the drain; the rest wait for
  // that step's end.
  while (!active_ && !queuedEvents_.empty()) {
    auto event = std::move(queuedEvents_.front());
    queuedEvents_.pop_front();
    event();
  }
}

void StepMachine::suspendFor(std::coroutine_handle<> step, WaitFor kind, quint64 request) {
  suspended_ = step;
  waitingFor_ = kind;
  awaitedRequest_ = request;
}

void StepMachine::resume() {
  auto step = std::exchange(suspended_, {});
  waitingFor_ = WaitFor::Nothing;
  awaitedRequest_ = 0;
  if (step) step.resume();
}

void StepMachine::cancel() {
  if (!suspended_) return;
  cancelled_ = true;
  resume();
}

void StepMachine::throwIfCancelled() const {
  if (cancelled_) throw StepCancelled();
}
