#include "CallSession.h"

// The line's scripts are the session's CallScripts; these are the session's
// faces of them for the line object and the interpreter.

void CallSession::LoadScriptFile() { scripts_.load(); }

StepTask<void> CallSession::locateScript(const QString& name) { return scripts_.locate(name); }

void CallSession::SelectScript(const QString& name) {
  scripts_.select(name);
  interpreter_.setCurrentModule(flowcore::clsGeneral::STATE_CONNECTED());
}
