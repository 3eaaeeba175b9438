#pragma once

#include <QBasicTimer>
#include <QObject>
#include <optional>

// The call's three timers: the input timer that ticks while a module waits
// for keys, the record timer that watches a recording's length, and the
// pause of a step. They are precise timers, as a coarse timer may fire 5 %
// early and cut a pause or a time-out short, and basic timers on the line's
// session (context), whose timer events it is handed: a line keeps its
// session while idle, and each QTimer with its connection would cost the
// line about 400 bytes.
class CallTimers {
 public:
  enum class Timer { Input, Record, Pause };

  explicit CallTimers(QObject& context) : context_(context) {}

  // The input timer ticks every 500 ms while it is on; turning it on again
  // keeps its rhythm.
  void setInput(bool on);
  bool inputOn() const { return inputTimer_.isActive(); }
  void startRecord();
  void stopRecord() { recordTimer_.stop(); }
  void startPause(int milliseconds);
  void stopPause() { pauseTimer_.stop(); }
  // Which of them a timer event of the context is, if any. A pause is over
  // once it fires.
  std::optional<Timer> take(int timerId);

 private:
  QObject& context_;
  QBasicTimer inputTimer_;
  QBasicTimer recordTimer_;
  QBasicTimer pauseTimer_;
};
