#include "CallSession.h"
#include "callrunner/line/LineAddress.h"

// Transfers, mails and database work wait for outcomes that come back as
// events; the session's CallOutcomeWaits keeps those waits. These are the
// session's faces of them for the interpreter.

StepMachine::ResultWait<TransferOutcome> CallSession::transfer(const QString& target) {
  return outcomes_.transfer(call_.data(), target);
}

StepMachine::ResultWait<bool> CallSession::sendMail(const callrunner::EmailFields& fields) {
  return outcomes_.sendMail(line_.files().strClAppPath, fields);
}

StepMachine::ResultWait<flowcore::QueryOutcome> CallSession::runQuery(
    const QString& connection, const SqlStatement& statement) {
  return outcomes_.runQuery(connection, statement);
}

StepMachine::ResultWait<ConditionEvaluator::Outcome> CallSession::evaluateCondition(
    const SqlStatement& condition) {
  return outcomes_.evaluateCondition(line_.files().strClAppPath, condition);
}
