#pragma once

#include <QString>

// What a module's action tells the driver of the step to do next: enter the
// module named by target, run the action of the module that is now current
// (a transfer or a script switch changed it), or end the step (with the
// input timer left as the action set it, for a menu key without a link).
struct ActionOutcome {
  enum class Kind { Enter, ContinueHere, Stop, StopKeepTimer } kind = Kind::Stop;
  QString target;

  static ActionOutcome enter(const QString& target) { return {Kind::Enter, target}; }
  static ActionOutcome continueHere() { return {Kind::ContinueHere, {}}; }
  static ActionOutcome stop() { return {}; }
  static ActionOutcome stopKeepTimer() { return {Kind::StopKeepTimer, {}}; }
};
