#pragma once

#include "callrunner/interpreter/ModuleAction.h"

// The transfer module (kind 6): hands the caller to DefaultExt; after a
// failure the caller is held a moment and the call ends.
class TransferAction : public ModuleAction {
 public:
  bool needsCaller() const override { return true; }
  StepTask<bool> enter(Interpreter& interpreter, const flowcore::clsModules& node) override;
  StepTask<ActionOutcome> process(Interpreter& interpreter,
                                  const flowcore::clsModules& node) override;

 private:
  // Hands the caller to the extension (placeholders expanded); either way
  // the module is left with no current module.
  static StepTask<void> TransferCall(Interpreter& interpreter, QString extension);
};
