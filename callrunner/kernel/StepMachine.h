#pragma once

#include <QList>
#include <QtGlobal>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "StepError.h"
#include "StepTask.h"

// What a suspended step waits for. Only that event, for that request,
// resumes it; a late outcome of an earlier wait finds nothing and is dropped.
enum class WaitFor {
  Nothing,
  PromptEnd,
  Pause,
  Events,
  TransferOutcome,
  MailResult,
  DatabaseResult,
  ScriptFiles
};

// The bookkeeping of one line's interpreter steps: at most one step runs at a
// time; where it waits it is suspended, and the line's events that come
// meanwhile queue in order and are handled once it is over.
class StepMachine {
 public:
  using FailureHandler = std::function<void(const std::exception&)>;

  // Suspends the step until the machine resumes it for this wait; throws
  // StepCancelled when the step was dropped meanwhile. A wait for the caller
  // (a prompt, a pause) does not wait once the caller has hung up.
  struct Wait {
    StepMachine* machine;
    WaitFor kind;
    quint64 request = 0;
    bool await_ready() const noexcept {
      return machine->callerGone_ && StepMachine::needsCaller(kind);
    }
    void await_suspend(std::coroutine_handle<> step) { machine->suspendFor(step, kind, request); }
    void await_resume() const { machine->throwIfCancelled(); }
  };

  // A wait that gives the outcome its resumer left in `outcome`; an
  // outcome known before the step would suspend (a transfer refused at
  // once) is given without waiting.
  template <typename Outcome>
  struct ResultWait {
    StepMachine* machine;
    WaitFor kind;
    quint64 request;
    std::shared_ptr<std::optional<Outcome>> outcome;
    bool await_ready() const noexcept { return outcome->has_value(); }
    void await_suspend(std::coroutine_handle<> step) { machine->suspendFor(step, kind, request); }
    Outcome await_resume() const {
      machine->throwIfCancelled();
      return std::move(**outcome);
    }
  };

  static bool needsCaller(WaitFor kind) {
    return kind == WaitFor::PromptEnd || kind == WaitFor::Pause || kind == WaitFor::Events;
  }

  // Runs body as the line's step; a failure it lets through goes to
  // onFailure, a dropped step ends silently; then the queued events run.
  DetachedStep launch(StepTask<void> body, FailureHandler onFailure);
  // Runs the event now, or after the step in progress.
  void deliver(std::function<void()> event);

  Wait waitFor(WaitFor kind, quint64 request = 0) { return {this, kind, request}; }

  bool active() const { return active_; }
  WaitFor waitingFor() const { return suspended_ ? waitingFor_ : WaitFor::Nothing; }
  quint64 awaitedRequest() const { return awaitedRequest_; }
  bool awaits(WaitFor kind, quint64 request = 0) const {
    return suspended_ && waitingFor_ == kind && awaitedRequest_ == request;
  }

  // Resumes the suspended step, whatever it waits for.
  void resume();
  // Drops the suspended step: it unwinds with StepCancelled.
  void cancel();

  // Forgets the events waiting for the step (the line is stopping).
  void dropQueuedEvents() { queuedEvents_.clear(); }

  bool callerGone() const { return callerGone_; }
  void setCallerGone(bool gone) { callerGone_ = gone; }

 private:
  void suspendFor(std::coroutine_handle<> step, WaitFor kind, quint64 request);
  void throwIfCancelled() const;
  void drainQueuedEvents();

  bool active_ = false;
  bool cancelled_ = false;
  bool callerGone_ = false;
  std::coroutine_handle<> suspended_;
  WaitFor waitingFor_ = WaitFor::Nothing;
  quint64 awaitedRequest_ = 0;
  // A QList rather than a std::deque: an empty deque already holds a 512-byte
  // block, and every line has a step machine.
  QList<std::function<void()>> queuedEvents_;
};
