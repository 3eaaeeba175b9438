#include "ConditionEvaluator.h"
#include "DatabaseWorker.h"
#include "PlaceholderExpander.h"
#include "StepError.h"
#include "clsTapi.h"
#include "flowcore/PropertyReader.h"
#include "flowcore/QueryRunner.h"
#include "flowcore/clsQueryClass.h"

using P = flowcore::PropertyReader;

template <typename Outcome>
StepMachine::ResultWait<Outcome> clsTapi::startDatabaseWork(std::function<Outcome()> job) {
  const quint64 request = ++lastDatabaseRequest_;
  auto outcome = std::make_shared<std::optional<Outcome>>();
  DatabaseWorker::instance().run<Outcome>(this, std::move(job),
                                          [this, request, outcome](Outcome result) {
                                            // A result for a step that was dropped
                                            // meanwhile finds no request waiting.
                                            if (!steps_.awaits(WaitFor::DatabaseResult, request))
                                              return;
                                            *outcome = std::move(result);
                                            resumeStep();
                                          });
  return {&steps_, WaitFor::DatabaseResult, request, outcome};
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
  // Named, not a temporary of the co_await expression: g++ 12 destroys
  // temporaries of a co_await expression twice.
  std::function<flowcore::QueryOutcome()> job = [connection, statement] {
    return flowcore::QueryRunner::run(connection, statement.text, &statement.values);
  };
  auto finished = startDatabaseWork(std::move(job));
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
      placeholders().expandStatement(P::text(node, QStringLiteral("Condition")));
  logStatement(QStringLiteral("Condition Values :: "), condition);
  const QString appFolder = record_.strClAppPath;
  std::function<ConditionEvaluator::Outcome()> job = [appFolder, condition] {
    return ConditionEvaluator::evaluate(appFolder, condition);
  };
  auto finished = startDatabaseWork(std::move(job));
  const ConditionEvaluator::Outcome outcome = co_await finished;
  if (outcome.value) co_return follow(node, QStringLiteral("OnSuccess"));
  if (!outcome.error.isEmpty())
    log(QStringLiteral("Process Condition :: Error : %1 : %2")
            .arg(StepError::kInvalidArgument)
            .arg(outcome.error));
  co_return follow(node, QStringLiteral("OnFail"));
}
