/*
 * Runs the condition module: expands its Condition into a statement with bound values, lower-cases
 * it, logs it, awaits the call's condition evaluator, and follows OnSuccess when the outcome is
 * true, else OnFail.
 */
#include "ConditionAction.h"

#include "StatementLog.h"
#include "callrunner/kernel/StepError.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/PropertyReader.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

namespace {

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

StepTask<ActionOutcome> ConditionAction::process(Interpreter& interpreter,
                                                 const flowcore::clsModules& node) {
  CallControl& call = interpreter.call();
  const SqlStatement condition =
      lowerCased(interpreter.placeholders().expandStatement(P::text(node, Property::Condition)));
  StatementLog::write(call, QStringLiteral("Condition Values :: "), condition);
  auto finished = call.outcomes().evaluateCondition(condition);
  const ConditionEvaluator::Outcome outcome = co_await finished;
  if (outcome.value) co_return interpreter.follow(node, Property::OnSuccess);
  // A false outcome without error text takes OnFail silently; with an error it is logged first,
  // and OnFail is still taken.
  if (!outcome.error.isEmpty())
    call.log(QStringLiteral("Process Condition :: Error : %1 : %2")
                 .arg(StepError::kInvalidArgument)
                 .arg(outcome.error));
  co_return interpreter.follow(node, Property::OnFail);
}
