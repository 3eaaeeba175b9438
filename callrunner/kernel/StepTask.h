#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// A lazily started coroutine that another coroutine awaits. A line's
// interpreter step is written as a chain of these: where the step has to wait
// (a prompt played to its end, a pause, a transfer's outcome) it suspends, and
// only that line waits; the event loop and every other line go on.
// Exceptions travel to the awaiting coroutine, as a plain call would pass them.
//
// A task that ends without waiting hands control back by returning from the
// awaiter's await_suspend, not by resuming its awaiting coroutine from its
// own frame: otherwise each awaited task that finished at once would leave a
// frame on the stack wherever the compiler does not make that resumption a
// tail call (unoptimised and sanitizer builds), and a step that enters a
// thousand modules in a loop would need stack in proportion.
template <typename T = void>
class StepTask;

namespace steptask_detail {

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  // Set while the awaiter's await_suspend runs the task: a task that ends
  // then returns to it instead of resuming the awaiting coroutine.
  bool startedInline = false;
  bool finished = false;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept {
      PromiseBase& promise = done.promise();
      promise.finished = true;
      if (promise.startedInline) return std::noop_coroutine();
      auto next = promise.continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }

  // Runs the task until it ends or first waits; false when it ended, so the
  // awaiting coroutine goes on at once, in the frame that awaited it.
  bool startFrom(std::coroutine_handle<> self, std::coroutine_handle<> awaiting) {
    continuation = awaiting;
    startedInline = true;
    self.resume();
    startedInline = false;
    return !finished;
  }
};

// The promise keeps the task's value; a task of void has none.
template <typename Task, typename T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task get_return_object() {
    return Task(std::coroutine_handle<Promise>::from_promise(*this));
  }
  void return_value(T v) { value = std::move(v); }
};

template <typename Task>
struct Promise<Task, void> : PromiseBase {
  Task get_return_object() {
    return Task(std::coroutine_handle<Promise>::from_promise(*this));
  }
  void return_void() {}
};

}  // namespace steptask_detail

template <typename T>
class StepTask {
 public:
  using promise_type = steptask_detail::Promise<StepTask, T>;

  StepTask(StepTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  StepTask(const StepTask&) = delete;
  ~StepTask() {
    if (handle_) handle_.destroy();
  }

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> awaiting) {
    return handle_.promise().startFrom(handle_, awaiting);
  }
  T await_resume() {
    promise_type& promise = handle_.promise();
    if (promise.error) std::rethrow_exception(promise.error);
    if constexpr (!std::is_void_v<T>) return std::move(*promise.value);
  }

 private:
  friend promise_type;
  explicit StepTask(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

// The root of a step: starts at once, destroys itself when done, and hands
// any escaping exception to nobody (the step bodies catch their own).
struct DetachedStep {
  struct promise_type {
    DetachedStep get_return_object() { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
};
