#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// What the two kinds that wait for the caller's keys share (the digit menu
// and the number input): they need the caller, and the keys the caller gave
// stay in the module's DigitBuffer when the step leaves it, for the
// placeholders of the modules after.
class KeyInputAction : public ModuleAction {
 public:
  bool needsCaller() const override { return true; }
  void leave(Interpreter& interpreter, const flowcore::clsModules& node) override;
};
