#include "QueryAction.h"

#include "StatementLog.h"
#include "callrunner/kernel/StepError.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "callrunner/placeholders/CallModuleCopies.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/clsQueryClass.h"
#include "flowcore/script/PropertyReader.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

StepTask<ActionOutcome> QueryAction::process(Interpreter& interpreter,
                                             const flowcore::clsModules& node) {
  CallControl& call = interpreter.call();
  // The statement run and its result belong to this call.
  const auto query = call.scripts().callModules().query(node);
  if (!query)
    throw StepError(StepError::kNoSuchProperty,
                    QStringLiteral("The module %1 cannot run a query").arg(node.ModuleName()));
  // Values from placeholders are bound, so they never change the statement.
  const SqlStatement statement = interpreter.placeholders().expandStatement(query->QueryString());
  query->setRTQueryString(statement.text);
  StatementLog::write(call, QStringLiteral("Query Values :: "), statement);
  // Named, not a temporary of the co_await expression: g++ 12 destroys
  // temporaries of a co_await expression twice.
  auto finished = call.outcomes().runQuery(P::text(node, Property::ConnectionString), statement);
  const flowcore::QueryOutcome outcome = co_await finished;
  if (!query->applyOutcome(outcome)) {
    call.log(QStringLiteral("Process Query :: Error : %1 : %2")
                 .arg(StepError::kInvalidArgument)
                 .arg(outcome.error));
    co_return interpreter.follow(node, Property::OnFail);
  }
  co_return interpreter.follow(node,
                               query->RecordFound() ? Property::OnSuccess : Property::OnNoRecord);
}
