#include "CallOutcomeWaits.h"

#include "SharedEmailAction.h"
#include "callrunner/database/DatabaseWorker.h"
#include "callrunner/email/EmailAction.h"
#include "flowcore/query/QueryRunner.h"
#include "flowcore/query/QueryTimeouts.h"
#include "platform/telephony/TelephonyCall.h"

#include <utility>
namespace {

// Beyond the bounds a driver is asked to keep: its own time-out, when it
// keeps one, comes first and says more.
constexpr int kBoundGraceSeconds = 2;

int waitBoundSeconds(const flowcore::QueryTimeouts& timeouts) {
  return timeouts.connectSeconds + timeouts.statementSeconds + kBoundGraceSeconds;
}

QString notAnsweredText(const QString& what, const flowcore::QueryTimeouts& timeouts) {
  return QStringLiteral(
             "%1 did not answer within %2 seconds (%3 s to connect, %4 s for the "
             "statement)")
      .arg(what)
      .arg(waitBoundSeconds(timeouts))
      .arg(timeouts.connectSeconds)
      .arg(timeouts.statementSeconds);
}

}  // namespace

CallOutcomeWaits::CallOutcomeWaits(QObject& context, StepMachine& steps,
                                   std::function<void()> resumeStep)
    : context_(context), steps_(steps), resumeStep_(std::move(resumeStep)) {}

StepMachine::ResultWait<TransferOutcome> CallOutcomeWaits::transfer(telephony::TelephonyCall* call,
                                                                   const QString& target) {
  auto outcome = std::make_shared<std::optional<TransferOutcome>>();
  // Numbered, so that the late answer to a transfer whose step was dropped
  // never resumes a later one.
  const quint64 request = ++lastTransferRequest_;
  const StepMachine::ResultWait<TransferOutcome> wait{&steps_, WaitFor::TransferOutcome, request,
                                                     outcome};
  if (steps_.callerGone() || !call) {
    *outcome = TransferOutcome{false, QStringLiteral("The line has no call")};
    return wait;
  }
  // The first outcome counts: the far end's answer, or the caller hanging up
  // before it came.
  failTransfer_ = [this, outcome, request](const TransferOutcome& result) {
    if (outcome->has_value()) return;
    *outcome = result;
    if (steps_.awaits(WaitFor::TransferOutcome, request)) resumeStep_();
  };
  auto answered = std::make_shared<QMetaObject::Connection>();
  *answered = QObject::connect(
      call, &telephony::TelephonyCall::transferFinished, &context_,
      [this, outcome, answered, request](bool succeeded, int sipCode, const QString& reason) {
        QObject::disconnect(*answered);
        if (outcome->has_value()) return;
        *outcome = TransferOutcome{succeeded, QStringLiteral("%1 %2").arg(sipCode).arg(reason)};
        failTransfer_ = nullptr;
        if (steps_.awaits(WaitFor::TransferOutcome, request)) resumeStep_();
      });
  QString error;
  if (!call->blindTransfer(target, &error)) {
    QObject::disconnect(*answered);
    failTransfer_ = nullptr;
    if (!outcome->has_value()) *outcome = TransferOutcome{false, error};
  }
  return wait;
}

void CallOutcomeWaits::failTransfer(const QString& reason) {
  // Taken out before it runs, so that it never destroys itself while it
  // runs, and the step it resumes may ask for the next transfer.
  if (const auto fail = std::exchange(failTransfer_, nullptr)) fail({false, reason});
}

StepMachine::ResultWait<bool> CallOutcomeWaits::sendMail(const QString& appFolder,
                                                         const callrunner::EmailFields& fields) {
  if (!mailer_) mailer_ = &SharedEmailAction::forFolder(appFolder);
  auto outcome = std::make_shared<std::optional<bool>>();
  const quint64 request = mailer_->SendMail(fields);
  auto finished = std::make_shared<QMetaObject::Connection>();
  *finished = QObject::connect(
      mailer_, &callrunner::EmailAction::finished, &context_,
      [this, request, outcome, finished](quint64 requestId, bool sent) {
        if (requestId != request) return;
        QObject::disconnect(*finished);
        // A result for a step that was dropped meanwhile (the line stopped)
        // finds no step waiting for it.
        if (!steps_.awaits(WaitFor::MailResult, request)) return;
        *outcome = sent;
        resumeStep_();
      });
  return {&steps_, WaitFor::MailResult, request, outcome};
}

template <typename Outcome>
StepMachine::ResultWait<Outcome> CallOutcomeWaits::startDatabaseWork(
    const QString& dataSource, int boundSeconds, std::function<Outcome()> job, Outcome timedOut) {
  const quint64 request = ++lastDatabaseRequest_;
  auto outcome = std::make_shared<std::optional<Outcome>>();
  auto resumeWith = [this, request, outcome](Outcome result) {
    // A result for a step that was dropped, or that gave up waiting,
    // finds no request waiting.
    if (!steps_.awaits(WaitFor::DatabaseResult, request)) return;
    *outcome = std::move(result);
    resumeStep_();
  };
  DatabaseWorker::instance().run<Outcome>(dataSource, &context_, std::move(job), resumeWith);
  // The line never waits longer than the bound, even for a database that
  // has stopped answering and ignores its driver's time-outs; the work
  // itself is left to end when it can.
  databaseTimedOut_ = [resumeWith, timedOut = std::move(timedOut)] { resumeWith(timedOut); };
  databaseBound_.start(boundSeconds * 1000, Qt::PreciseTimer, &context_);
  return {&steps_, WaitFor::DatabaseResult, request, outcome};
}

void CallOutcomeWaits::stopDatabaseBound() {
  databaseBound_.stop();
  databaseTimedOut_ = nullptr;
}

bool CallOutcomeWaits::takeTimerEvent(int timerId) {
  if (timerId != databaseBound_.timerId()) return false;
  databaseBound_.stop();
  if (const auto timedOut = std::exchange(databaseTimedOut_, nullptr)) timedOut();
  return true;
}

StepMachine::ResultWait<flowcore::QueryOutcome> CallOutcomeWaits::runQuery(
    const QString& connection, const SqlStatement& statement) {
  const auto timeouts = flowcore::QueryTimeouts::from(connection);
  flowcore::QueryOutcome timedOut;
  timedOut.timedOut = true;
  timedOut.error = notAnsweredText(QStringLiteral("The database"), timeouts);
  std::function<flowcore::QueryOutcome()> job = [connection, statement] {
    return flowcore::QueryRunner::run(connection, statement.text, &statement.values);
  };
  return startDatabaseWork(connection.trimmed(), waitBoundSeconds(timeouts), std::move(job),
                           std::move(timedOut));
}

StepMachine::ResultWait<ConditionEvaluator::Outcome> CallOutcomeWaits::evaluateCondition(
    const QString& appFolder, const SqlStatement& condition) {
  const flowcore::QueryTimeouts timeouts;
  ConditionEvaluator::Outcome timedOut;
  timedOut.error = notAnsweredText(QStringLiteral("The call log"), timeouts);
  std::function<ConditionEvaluator::Outcome()> job = [appFolder, condition] {
    return ConditionEvaluator::evaluate(appFolder, condition);
  };
  return startDatabaseWork(DatabaseWorker::callLogSource(), waitBoundSeconds(timeouts),
                           std::move(job), std::move(timedOut));
}
