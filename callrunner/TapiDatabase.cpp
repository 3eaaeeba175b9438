#include <QTimerEvent>

#include "callrunner/database/ConditionEvaluator.h"
#include "callrunner/database/DatabaseWorker.h"
#include "callrunner/placeholders/PlaceholderExpander.h"
#include "StepError.h"
#include "clsTapi.h"
#include "flowcore/script/PropertyReader.h"
#include "flowcore/query/QueryRunner.h"
#include "flowcore/query/QueryTimeouts.h"
#include "flowcore/modules/clsQueryClass.h"

using P = flowcore::PropertyReader;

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

// The condition as the engine compares it: in lower case, the author's text
// and the inserted values alike, so that texts compare without regard to
// letter case.
SqlStatement lowerCased(SqlStatement condition) {
  condition.text = condition.text.toLower();
  for (QVariant& value : condition.values)
    if (value.typeId() == QMetaType::QString) value = value.toString().toLower();
  return condition;
}

}  // namespace

template <typename Outcome>
StepMachine::ResultWait<Outcome> clsTapi::startDatabaseWork(const QString& dataSource,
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

void clsTapi::stopDatabaseBound() {
  databaseBound_.stop();
  databaseTimedOut_ = nullptr;
}

void clsTapi::timerEvent(QTimerEvent* event) {
  if (event->timerId() != databaseBound_.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  databaseBound_.stop();
  if (const auto timedOut = std::exchange(databaseTimedOut_, nullptr)) timedOut();
}

void clsTapi::logStatement(const QString& valuesCaption, const SqlStatement& statement) {
  log(statement.text);
  if (!statement.values.isEmpty()) log(valuesCaption + statement.valuesText());
}

StepTask<clsTapi::ActionOutcome> clsTapi::queryAction(const flowcore::clsModules& node) {
  // The statement run and its result belong to this call.
  const auto query = callModules_.query(node);
  if (!query)
    throw StepError(StepError::kNoSuchProperty,
                    QStringLiteral("The module %1 cannot run a query").arg(node.ModuleName()));
  // Values from placeholders are bound, so they never change the statement.
  const SqlStatement statement = placeholders().expandStatement(query->QueryString());
  query->setRTQueryString(statement.text);
  logStatement(QStringLiteral("Query Values :: "), statement);
  const QString connection = P::text(node, QStringLiteral("ConnectionString"));
  const auto timeouts = flowcore::QueryTimeouts::from(connection);
  flowcore::QueryOutcome timedOut;
  timedOut.timedOut = true;
  timedOut.error = notAnsweredText(QStringLiteral("The database"), timeouts);
  // Named, not a temporary of the co_await expression: g++ 12 destroys
  // temporaries of a co_await expression twice.
  std::function<flowcore::QueryOutcome()> job = [connection, statement] {
    return flowcore::QueryRunner::run(connection, statement.text, &statement.values);
  };
  auto finished = startDatabaseWork(connection.trimmed(), waitBoundSeconds(timeouts),
                                    std::move(job), std::move(timedOut));
  const flowcore::QueryOutcome outcome = co_await finished;
  if (!query->applyOutcome(outcome)) {
    log(QStringLiteral("Process Query :: Error : %1 : %2")
            .arg(StepError::kInvalidArgument)
            .arg(outcome.error));
    co_return follow(node, QStringLiteral("OnFail"));
  }
  co_return follow(
      node, query->RecordFound() ? QStringLiteral("OnSuccess") : QStringLiteral("OnNoRecord"));
}

StepTask<clsTapi::ActionOutcome> clsTapi::conditionAction(const flowcore::clsModules& node) {
  const SqlStatement condition =
      lowerCased(placeholders().expandStatement(P::text(node, QStringLiteral("Condition"))));
  logStatement(QStringLiteral("Condition Values :: "), condition);
  const QString appFolder = record_.strClAppPath;
  const flowcore::QueryTimeouts timeouts;
  ConditionEvaluator::Outcome timedOut;
  timedOut.error = notAnsweredText(QStringLiteral("The call log"), timeouts);
  std::function<ConditionEvaluator::Outcome()> job = [appFolder, condition] {
    return ConditionEvaluator::evaluate(appFolder, condition);
  };
  auto finished = startDatabaseWork(DatabaseWorker::callLogSource(), waitBoundSeconds(timeouts),
                                    std::move(job), std::move(timedOut));
  const ConditionEvaluator::Outcome outcome = co_await finished;
  if (outcome.value) co_return follow(node, QStringLiteral("OnSuccess"));
  if (!outcome.error.isEmpty())
    log(QStringLiteral("Process Condition :: Error : %1 : %2")
            .arg(StepError::kInvalidArgument)
            .arg(outcome.error));
  co_return follow(node, QStringLiteral("OnFail"));
}
