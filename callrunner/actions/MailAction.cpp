#include "MailAction.h"

#include "callrunner/kernel/StepError.h"
#include "callrunner/email/EmailFields.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/clsEmailClass.h"

using Property = flowcore::ModuleProperty;

StepTask<ActionOutcome> MailAction::process(Interpreter& interpreter,
                                            const flowcore::clsModules& node) {
  const auto module = std::dynamic_pointer_cast<flowcore::clsEmailClass>(node.getModule());
  if (!module)
    throw StepError(StepError::kNoSuchProperty,
                    QStringLiteral("The module %1 cannot send e-mail").arg(node.ModuleName()));
  const auto fields = callrunner::EmailFields::fromModule(
      *module, [&interpreter](const QString& text) { return interpreter.expand(text); });
  // The mail goes out off the line's thread; only this line's step waits for
  // it. The mail sender writes the outcome's log lines.
  auto finished = interpreter.call().outcomes().sendMail(fields);
  const bool sent = co_await finished;
  co_return interpreter.follow(node, sent ? Property::OnSuccess : Property::OnFail);
}
