#pragma once

#include <QChar>
#include <QString>
#include <memory>

#include "ActionOutcome.h"
#include "callrunner/kernel/LineFiles.h"
#include "callrunner/kernel/StepTask.h"
#include "callrunner/kernel/clsFlowData.h"
#include "callrunner/placeholders/PlaceholderExpander.h"
#include "flowcore/script/clsModules.h"

class ActionTable;
class CallControl;

// The call-flow interpreter of one line: enters modules, runs their actions
// (found by module kind in the action table) and follows their links, one
// module after another in a loop, until a module waits for the caller or
// the call ends. It works on the line's call record through the call
// interface, so a test can drive it without a telephone line.
class Interpreter {
 public:
  // Modules one step enters without waiting for the caller, after which the
  // call is ended (a circle of links through modules that never wait).
  static constexpr int kMaxActionsPerStep = 1000;

  Interpreter(CallControl& call, const ActionTable& actions) : call_(call), actions_(actions) {}

  CallControl& call() { return call_; }
  clsFlowData& record();
  const LineFiles& lineFiles() const;
  // The one writer of the current module's key and of the caller's digits
  // in the call record, for the line and the actions alike.
  void setCurrentModule(const QString& key) { record().strIvrsStatus = key; }
  void setDigits(const QString& digits) { record().strDigitString = digits; }

  // One step: the current module's action, then the modules it leads to.
  StepTask<void> runStep();
  // Enters a module; true when its action is to run at once.
  StepTask<bool> GotoModule(QString name);
  StepTask<ActionOutcome> ProcessModule();
  // Plays the current module's prompt (flags 0: the step waits for its end).
  StepTask<void> PlayMessage(int flags);
  // The module a link property names, as the script keys it; "" when the
  // link is empty or leads nowhere.
  QString GetNextModuleName(const flowcore::clsModules& node, const QString& property);
  ActionOutcome follow(const flowcore::clsModules& node, const QString& link);
  // Hangs up and shows the line waiting.
  void endCall();

  // A key of the caller, handed to the current module's action; true when
  // it completes the input (or ends a recording) and a step is to run.
  bool takeDigit(QChar key);
  // Adds a key to the call's input: the first key stops the prompt, the
  // last one the module takes ends the input. True when the input is complete.
  bool collectKey(QChar key);
  // A tick of the input timer: the beep after the prompt, or the time-out.
  StepTask<void> inputTickStep();
  // The recording has reached its length, or the caller hung up during it.
  StepTask<void> recordTimeOverStep();
  StepTask<void> recordingEndedByHangUp();
  // Ends a recording in progress: its file goes to the call record, the
  // flow path and the module.
  void StopRecording();

  std::shared_ptr<flowcore::clsModules> currentModule() const;
  std::shared_ptr<flowcore::clsModules> requireCurrentModule() const;
  // Writes a value of the call to a module's property (a missing property
  // fails the step).
  void writeCallValue(const flowcore::clsModules& node, const QString& property,
                      const QVariant& value);
  PlaceholderExpander placeholders() const;
  QString expand(const QString& text) const;
  QString expandPrompt(const QString& text) const;

 private:
  // Whether the node is a module of a kind that ends the call.
  bool isEndModule(const std::shared_ptr<flowcore::clsModules>& node) const;

  CallControl& call_;
  const ActionTable& actions_;
};
