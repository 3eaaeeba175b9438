#pragma once

#include <QString>

#include "TransferOutcome.h"
#include "callrunner/database/ConditionEvaluator.h"
#include "callrunner/database/SqlStatement.h"
#include "callrunner/kernel/StepMachine.h"
#include "flowcore/query/QueryOutcome.h"

namespace callrunner {
struct EmailFields;
}

// The requests of a call whose outcome comes back later: a transfer, a mail,
// database work. The step waits for the outcome; only this line's step is
// suspended, and the line resumes it when the outcome has come.
class OutcomeRequests {
 public:
  virtual ~OutcomeRequests() = default;

  // Hands the caller to target; the step waits for the far end's answer.
  virtual StepMachine::ResultWait<TransferOutcome> transfer(const QString& target) = 0;
  // Sends a mail off the line's thread; the step waits for whether it went.
  virtual StepMachine::ResultWait<bool> sendMail(const callrunner::EmailFields& fields) = 0;
  // Runs a statement on a data source, or evaluates a condition on the call
  // log, off the line's thread; the step waits a bounded time.
  virtual StepMachine::ResultWait<flowcore::QueryOutcome> runQuery(const QString& connection,
                                                                   const SqlStatement& statement) = 0;
  virtual StepMachine::ResultWait<ConditionEvaluator::Outcome> evaluateCondition(
      const SqlStatement& condition) = 0;
};
