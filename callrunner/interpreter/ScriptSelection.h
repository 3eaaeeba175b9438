#pragma once

#include <QString>
#include <memory>

#include "callrunner/kernel/StepTask.h"
#include "flowcore/script/colIVRS.h"

class CallModuleCopies;

// The script a call runs in, what the call wrote to its modules, and the
// choice of another script that a module names.
class ScriptSelection {
 public:
  virtual ~ScriptSelection() = default;

  virtual std::shared_ptr<flowcore::colIVRS> currentScript() const = 0;
  virtual CallModuleCopies& callModules() = 0;
  // Finds the file of a script a module names, off the line's thread.
  virtual StepTask<void> locateScript(const QString& name) = 0;
  // Makes the script current, at its start module (none when it is missing).
  virtual void SelectScript(const QString& name) = 0;
};
