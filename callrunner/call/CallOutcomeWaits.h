#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "callrunner/database/ConditionEvaluator.h"
#include "callrunner/database/SqlStatement.h"
#include "callrunner/interpreter/TransferOutcome.h"
#include "callrunner/kernel/StepMachine.h"
#include "flowcore/query/QueryOutcome.h"

namespace callrunner {
class EmailAction;
struct EmailFields;
}  // namespace callrunner
namespace telephony {
class TelephonyCall;
}

// What a step waits for whose outcome comes back later as an event: a
// transfer's answer from the far end, whether a mail went, and the outcome
// of database work done off the main thread (within a bound). Each request is
// numbered, so that the late outcome of a request whose step was dropped
// never resumes a later step.
//
// Not an object of its own for Qt: its connections and its timer belong to
// the line's session (context), whose timer events it is handed.
class CallOutcomeWaits {
 public:
  // resumeStep resumes the line's step that waits on steps.
  CallOutcomeWaits(QObject& context, StepMachine& steps, std::function<void()> resumeStep);

  // Hands the caller to target; the step waits for the far end's answer.
  StepMachine::ResultWait<TransferOutcome> transfer(telephony::TelephonyCall* call,
                                                    const QString& target);
  // The transfer waited for, if any, fails with reason (the caller hung up
  // before the far end answered).
  void failTransfer(const QString& reason);

  // Sends a mail with the process's sender for appFolder.
  StepMachine::ResultWait<bool> sendMail(const QString& appFolder,
                                         const callrunner::EmailFields& fields);

  StepMachine::ResultWait<flowcore::QueryOutcome> runQuery(const QString& connection,
                                                           const SqlStatement& statement);
  StepMachine::ResultWait<ConditionEvaluator::Outcome> evaluateCondition(
      const QString& appFolder, const SqlStatement& condition);
  // The step no longer waits for database work: its bound stops.
  void stopDatabaseBound();
  // A timer event of the context: true when it was the database bound's,
  // which then resumes the step with its time-out.
  bool takeTimerEvent(int timerId);

 private:
  // Runs job on dataSource's threads; the step resumes with its outcome, or
  // with timedOut once boundSeconds have passed without one.
  template <typename Outcome>
  StepMachine::ResultWait<Outcome> startDatabaseWork(const QString& dataSource, int boundSeconds,
                                                     std::function<Outcome()> job,
                                                     Outcome timedOut);

  QObject& context_;
  StepMachine& steps_;
  std::function<void()> resumeStep_;

  // The last transfer asked for, and what ends it with a failure when the
  // caller hangs up before the far end answers.
  quint64 lastTransferRequest_ = 0;
  std::function<void(const TransferOutcome&)> failTransfer_;
  // The process's e-mail sender, taken on the first e-mail module.
  QPointer<callrunner::EmailAction> mailer_;
  // The last database request made, and the bound on the wait for it.
  quint64 lastDatabaseRequest_ = 0;
  QBasicTimer databaseBound_;
  std::function<void()> databaseTimedOut_;
};
