#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "callrunner/kernel/LineFiles.h"
#include "callrunner/kernel/StepMachine.h"
#include "callrunner/kernel/StepTask.h"
#include "callrunner/placeholders/CallModuleCopies.h"
#include "callrunner/scripts/ScriptLoader.h"
#include "flowcore/script/colIVRS.h"
#include "flowcore/script/colLinedeckS.h"

// The scripts the line's calls run: the line's script set, read off the main
// thread; the script the call in hand runs; the files that open-script
// modules name, as found on disk; and what calls wrote to the set's modules,
// which other lines share. A step that needs a load or a look-up to end
// waits for it on the line's step machine.
//
// Not an object of its own for Qt (a line keeps it while idle): the answers
// of the loads and look-ups come to it through the line's session (context).
class CallScripts {
 public:
  // files: the line's script and folder (the load sets its beep file);
  // resumeStep resumes the line's step that waits on steps.
  CallScripts(QObject& context, LineFiles& files, StepMachine& steps,
              std::function<void()> resumeStep);

  // Reads the line's script set off the main thread.
  void load();
  // The step waits until the load in progress, if any, has ended.
  StepTask<void> waitForLoad();
  // Finds the file of a script a module names, off the main thread.
  StepTask<void> locate(const QString& name);
  // Makes the named script the call's (none when it is missing).
  void select(const QString& name);

  std::shared_ptr<flowcore::colIVRS> current() const { return current_; }
  CallModuleCopies& callModules() { return callModules_; }

 private:
  void onLoaded(quint64 requestId, const ScriptLoader::Result& loaded);
  void onLocated(quint64 requestId, const QString& path);

  QObject& context_;
  LineFiles& files_;
  StepMachine& steps_;
  std::function<void()> resumeStep_;

  std::shared_ptr<flowcore::colLinedeckS> scriptSet_;
  std::shared_ptr<flowcore::colIVRS> current_;
  // The scripts are shared with other lines: what a call writes to a module
  // is kept here.
  CallModuleCopies callModules_;
  QString mainScriptKey_;
  // The load in progress (0: none), and the files that open-script modules
  // named, as found on disk.
  quint64 load_ = 0;
  QHash<QString, QString> located_;
  QString locatedPath_;
};
