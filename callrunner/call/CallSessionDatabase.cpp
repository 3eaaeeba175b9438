#include "callrunner/database/ConditionEvaluator.h"
#include "callrunner/database/DatabaseWorker.h"
#include "CallSession.h"
#include "callrunner/line/LineAddress.h"
#include "flowcore/query/QueryRunner.h"
#include "flowcore/query/QueryTimeouts.h"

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

template <typename Outcome>
StepMachine::ResultWait<Outcome> CallSession::startDatabaseWork(const QString& dataSource,
                                                            int boundSeconds,
                                                            std::function<Outcome()> job,
                                                            Outcome timedOut) {
  const quint64 request = ++lastDatabaseRequest_;
  auto outcome = std::make_shared<std::optional<Outcome>>();
  auto resumeWith = [this, request, outcome](Outcome result) {
    // A result for a step that was dropped, or that gave up waiting,
    // finds no request waiting.
    if (!steps_.awaits(WaitFor::DatabaseResult, request)) return;
    *outcome = std::move(result);
    resumeStep();
  };
  DatabaseWorker::instance().run<Outcome>(dataSource, this, std::move(job), resumeWith);
  // The line never waits longer than the bound, even for a database that
  // has stopped answering and ignores its driver's time-outs; the work
  // itself is left to end when it can.
  databaseTimedOut_ = [resumeWith, timedOut = std::move(timedOut)] { resumeWith(timedOut); };
  databaseBound_.start(boundSeconds * 1000, Qt::PreciseTimer, this);
  return {&steps_, WaitFor::DatabaseResult, request, outcome};
}

void CallSession::stopDatabaseBound() {
  databaseBound_.stop();
  databaseTimedOut_ = nullptr;
}

StepMachine::ResultWait<flowcore::QueryOutcome> CallSession::runQuery(const QString& connection,
                                                                  const SqlStatement& statement) {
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

StepMachine::ResultWait<ConditionEvaluator::Outcome> CallSession::evaluateCondition(
    const SqlStatement& condition) {
  const QString appFolder = line_.files().strClAppPath;
  const flowcore::QueryTimeouts timeouts;
  ConditionEvaluator::Outcome timedOut;
  timedOut.error = notAnsweredText(QStringLiteral("The call log"), timeouts);
  std::function<ConditionEvaluator::Outcome()> job = [appFolder, condition] {
    return ConditionEvaluator::evaluate(appFolder, condition);
  };
  return startDatabaseWork(DatabaseWorker::callLogSource(), waitBoundSeconds(timeouts),
                           std::move(job), std::move(timedOut));
}
