#pragma once

#include <QStringList>
#include <memory>
#include <optional>

#include "callrunner/kernel/StepMachine.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "callrunner/placeholders/CallModuleCopies.h"
#include "flowcore/script/colLinedeckS.h"

// A call without a telephone line for the interpreter: it writes down what
// the interpreter asks of the call (prompts, pauses, timers, transfers,
// mails, database work, the hang-up), with the log lines and status texts,
// and lets a test play the caller and the line's events: keys, ticks of the
// input timer, the end of a prompt or a pause, the caller hanging up, and
// the outcomes of transfers, mails and database work. Like the line, it
// runs one step at a time and queues the events that come during a step.
class FakeCall : public CallControl,
                 public CallerMedia,
                 public OutcomeRequests,
                 public ScriptSelection {
 public:
  FakeCall(std::shared_ptr<flowcore::colLinedeckS> scripts, const QString& mainKey,
           const QString& appFolder);

  // The caller and the line's events.
  void answer();
  void press(QChar key);
  void tick();
  void endPrompt();
  void endPause();
  void hangUpCaller();
  void answerTransfer(bool succeeded, const QString& reason);
  void finishMail(bool sent);
  void finishDatabaseWork();

  // What happened, in order: the requests to the call (one text each) and
  // the log lines; the status texts; the failures of steps.
  QStringList requests;
  QStringList logged;
  QStringList statuses;
  QStringList failures;
  bool stepActive() const { return steps_.active(); }
  WaitFor waitingFor() const { return steps_.waitingFor(); }
  clsFlowData flow;
  LineFiles files;

  // The call interface.
  clsFlowData& record() override { return flow; }
  const LineFiles& lineFiles() const override { return files; }
  void log(const QString& text) override { logged << text; }
  void logLines(const QStringList& lines) override { logged << lines; }
  void writeStatus(const QString& text) override { statuses << text; }
  StepMachine::Wait pause(int milliseconds) override;
  StepMachine::Wait yieldToEvents() override;
  void setInputTimer(bool on) override;
  void hangUp() override;
  bool callerGone() const override { return steps_.callerGone(); }
  bool callIsUp() const override { return callUp_ && !steps_.callerGone(); }

  // The caller's media.
  CallerMedia& media() override { return *this; }
  StepTask<void> PlayText(const QString& text, int flags) override;
  StepTask<void> PlayPromptFile(const QString& path, int flags) override;
  void stopSpeech() override;
  void StartRecording() override;
  QString saveRecording() override;
  void stopRecordTimer() override {}

  // The requests whose outcomes the test gives.
  OutcomeRequests& outcomes() override { return *this; }
  StepMachine::ResultWait<TransferOutcome> transfer(const QString& target) override;
  StepMachine::ResultWait<bool> sendMail(const callrunner::EmailFields& fields) override;
  StepMachine::ResultWait<flowcore::QueryOutcome> runQuery(const QString& connection,
                                                           const SqlStatement& statement) override;
  StepMachine::ResultWait<ConditionEvaluator::Outcome> evaluateCondition(
      const SqlStatement& condition) override;

  // The scripts: the set's main script, and any script a module names.
  ScriptSelection& scripts() override { return *this; }
  std::shared_ptr<flowcore::colIVRS> currentScript() const override { return current_; }
  CallModuleCopies& callModules() override { return copies_; }
  StepTask<void> locateScript(const QString&) override { co_return; }
  void SelectScript(const QString& name) override;

 private:
  void launch(StepTask<void> body);
  // Runs an event of the line now, or after the step in progress; then lets
  // the step through its yields, as the event loop would.
  void deliver(std::function<void()> event);
  void passYields();
  void disconnected();

  std::shared_ptr<flowcore::colLinedeckS> scripts_;
  QString mainKey_;
  std::shared_ptr<flowcore::colIVRS> current_;
  CallModuleCopies copies_;
  StepMachine steps_;
  Interpreter interpreter_;
  bool inputTimerOn_ = false;
  bool callUp_ = false;
  quint64 lastStream_ = 0;
  // The outcome slots of the typed wait in progress, and the database work
  // it waits for.
  std::shared_ptr<std::optional<TransferOutcome>> transfer_;
  std::shared_ptr<std::optional<bool>> mail_;
  std::function<void()> databaseWork_;
};
