/*
 * Drives the Interpreter on a StepMachine without a telephone line, playing both the caller and
 * the line. Each line event goes through deliver, which hands it to the step machine and then
 * resumes the step past every plain yield to events, so a step runs on until it waits on a prompt
 * end, a pause or an outcome the test must give. Each request to the call is appended to requests
 * as one text. Transfer, mail and database outcomes sit in shared optional slots: the returned
 * waits read them once the matching answer or finish method fills them and resumes the step.
 */
#include "FakeCall.h"

#include "callrunner/actions/StandardActions.h"
#include "callrunner/email/EmailFields.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/query/QueryRunner.h"

// interpreter_ is declared after copies_ and steps_, so both exist when it is built around this
// call and the standard action table.
FakeCall::FakeCall(std::shared_ptr<flowcore::colLinedeckS> scripts, const QString& mainKey,
                   const QString& appFolder)
    : scripts_(std::move(scripts)),
      mainKey_(mainKey),
      interpreter_(*this, StandardActions::table()) {
  files.strClAppPath = appFolder;
  files.strBeepFileName = QStringLiteral("beep.wav");
}

void FakeCall::launch(StepTask<void> body) {
  // An exception from a step is recorded in failures instead of leaving the test.
  steps_.launch(std::move(body), [this](const std::exception& error) {
    failures << QString::fromUtf8(error.what());
  });
}

void FakeCall::deliver(std::function<void()> event) {
  steps_.deliver(std::move(event));
  passYields();
}

// Stands in for the event loop: resumes for as long as the step waits only on events, and stops at
// any wait the test must end.
void FakeCall::passYields() {
  while (steps_.awaits(WaitFor::Events)) steps_.resume();
}

void FakeCall::answer() {
  // The call is marked up before the event runs; the event selects the main script and launches
  // the first step.
  callUp_ = true;
  interpreter_.setCurrentModule(flowcore::clsGeneral::STATE_CONNECTED());
  deliver([this] {
    SelectScript(mainKey_);
    launch(interpreter_.runStep());
  });
}

void FakeCall::press(QChar key) {
  deliver([this, key] {
    // Only a digit the interpreter takes starts a step.
    if (interpreter_.takeDigit(key)) launch(interpreter_.runStep());
  });
}

void FakeCall::tick() {
  deliver([this] {
    // A tick while the input timer is off does nothing.
    if (inputTimerOn_) launch(interpreter_.inputTickStep());
  });
}

void FakeCall::endPrompt() {
  flow.sMessageStatus = 0;
  // Resumes only a wait on the prompt most recently started, whose number PlayText or
  // PlayPromptFile gave with ++lastStream_.
  if (steps_.awaits(WaitFor::PromptEnd, lastStream_)) steps_.resume();
  passYields();
}

void FakeCall::endPause() {
  if (steps_.awaits(WaitFor::Pause)) steps_.resume();
  passYields();
}

// As the line does: what waits for the caller ends at once, a transfer
// fails, other work goes on; the disconnection is handled after the step.
void FakeCall::hangUpCaller() {
  callUp_ = false;
  // Set before any resume, so the resumed step already sees the caller gone.
  steps_.setCallerGone(true);
  if (steps_.active()) {
    if (StepMachine::needsCaller(steps_.waitingFor())) {
      steps_.resume();
    } else if (steps_.waitingFor() == WaitFor::TransferOutcome && !transfer_->has_value()) {
      *transfer_ = TransferOutcome{false, QStringLiteral("The caller hung up")};
      steps_.resume();
    }
  } else if (flow.blnRecord) {
    // With no step running, a recording in progress is ended by a step of its own.
    launch(interpreter_.recordingEndedByHangUp());
  }
  // Through deliver, so with a step still running the disconnection comes after it.
  deliver([this] { disconnected(); });
}

void FakeCall::disconnected() {
  requests << QStringLiteral("disconnected");
  setInputTimer(false);
  interpreter_.StopRecording();
  interpreter_.setCurrentModule(QString());
}

void FakeCall::answerTransfer(bool succeeded, const QString& reason) {
  if (!steps_.awaits(WaitFor::TransferOutcome)) return;
  *transfer_ = TransferOutcome{succeeded, reason};
  steps_.resume();
  passYields();
}

void FakeCall::finishMail(bool sent) {
  // The 1 matches the number sendMail gave its wait; without such a wait the result is dropped.
  if (!steps_.awaits(WaitFor::MailResult, 1)) return;
  *mail_ = sent;
  steps_.resume();
  passYields();
}

void FakeCall::finishDatabaseWork() {
  if (!steps_.awaits(WaitFor::DatabaseResult, 1)) return;
  // Runs the stored work once, clearing it, which fills the outcome slot the resumed wait reads.
  std::exchange(databaseWork_, nullptr)();
  steps_.resume();
  passYields();
}

StepTask<void> FakeCall::PlayText(const QString& text, int flags) {
  // Once the caller is gone nothing is played and no wait is made.
  if (steps_.callerGone()) co_return;
  requests << QStringLiteral("say[%1] %2").arg(flags).arg(text);
  flow.sMessageStatus = 1;
  // Only flags 0 waits for the end; the fresh stream number is the one endPrompt checks.
  if (flags == 0) co_await steps_.waitFor(WaitFor::PromptEnd, ++lastStream_);
}

StepTask<void> FakeCall::PlayPromptFile(const QString& path, int flags) {
  if (steps_.callerGone()) co_return;
  requests << QStringLiteral("play[%1] %2").arg(flags).arg(path);
  flow.sMessageStatus = 1;
  if (flags == 0) co_await steps_.waitFor(WaitFor::PromptEnd, ++lastStream_);
}

void FakeCall::stopSpeech() {
  requests << QStringLiteral("stop speech");
  flow.sMessageStatus = 0;
}

StepMachine::Wait FakeCall::pause(int milliseconds) {
  // The pause is logged only while the caller is there, but the wait is made either way.
  if (!steps_.callerGone()) requests << QStringLiteral("pause %1").arg(milliseconds);
  return steps_.waitFor(WaitFor::Pause);
}

StepMachine::Wait FakeCall::yieldToEvents() { return steps_.waitFor(WaitFor::Events); }

void FakeCall::setInputTimer(bool on) {
  if (on != inputTimerOn_) requests << (on ? QStringLiteral("timer on") : QStringLiteral("timer off"));
  inputTimerOn_ = on;
}

void FakeCall::StartRecording() {
  requests << QStringLiteral("record %1 s").arg(flow.intRecordTime);
  flow.blnRecord = true;
}

QString FakeCall::saveRecording() {
  requests << QStringLiteral("save recording");
  return QStringLiteral("RecFiles/message.wav");
}

StepMachine::ResultWait<TransferOutcome> FakeCall::transfer(const QString& target) {
  requests << QStringLiteral("transfer to ") + target;
  // A fresh slot for each transfer; without a call up it is filled with a failure at once, before
  // any wait.
  transfer_ = std::make_shared<std::optional<TransferOutcome>>();
  if (!callIsUp()) *transfer_ = TransferOutcome{false, QStringLiteral("The line has no call")};
  return {&steps_, WaitFor::TransferOutcome, 0, transfer_};
}

StepMachine::ResultWait<bool> FakeCall::sendMail(const callrunner::EmailFields& fields) {
  requests << QStringLiteral("mail to ") + fields.sendTo;
  mail_ = std::make_shared<std::optional<bool>>();
  return {&steps_, WaitFor::MailResult, 1, mail_};
}

// The statement runs for real when the test lets the work finish.
StepMachine::ResultWait<flowcore::QueryOutcome> FakeCall::runQuery(const QString& connection,
                                                                   const SqlStatement& statement) {
  requests << QStringLiteral("query ") + statement.text;
  auto outcome = std::make_shared<std::optional<flowcore::QueryOutcome>>();
  // Connection and statement are captured by value; QueryRunner runs only when finishDatabaseWork
  // calls this.
  databaseWork_ = [outcome, connection, statement] {
    *outcome = flowcore::QueryRunner::run(connection, statement.text, &statement.values);
  };
  return {&steps_, WaitFor::DatabaseResult, 1, outcome};
}

StepMachine::ResultWait<ConditionEvaluator::Outcome> FakeCall::evaluateCondition(
    const SqlStatement& condition) {
  requests << QStringLiteral("condition ") + condition.text;
  auto outcome = std::make_shared<std::optional<ConditionEvaluator::Outcome>>();
  // The app folder is taken when the condition is asked for, not when the work runs.
  databaseWork_ = [outcome, condition, folder = files.strClAppPath] {
    *outcome = ConditionEvaluator::evaluate(folder, condition);
  };
  return {&steps_, WaitFor::DatabaseResult, 1, outcome};
}

void FakeCall::SelectScript(const QString& name) {
  current_ = scripts_->Item(name);
  interpreter_.setCurrentModule(flowcore::clsGeneral::STATE_CONNECTED());
}

void FakeCall::hangUp() {
  requests << QStringLiteral("hang up");
  // The script's hang-up marks the call down but leaves callerGone unset.
  callUp_ = false;
}
