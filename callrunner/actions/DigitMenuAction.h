#pragma once

#include "KeyInputAction.h"

// The digit menu (kind 4): waits for one key, "*" and "#" included, and
// follows that key's link.
class DigitMenuAction : public KeyInputAction {
 public:
  StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node) override;
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;
  bool takeKey(Interpreter& interpreter, const flowcore::clsModules& node, QChar key) override;

 private:
  // Sets the call's input up for one key within the module's TimeOut.
  static void startInput(Interpreter& interpreter, const flowcore::clsModules& node);
};
