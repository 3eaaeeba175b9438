/*
 * Handles the fax module by logging its file and number and then following OnFail in every case.
 */
#include "FaxAction.h"

#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/PropertyReader.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

StepTask<ActionOutcome> FaxAction::process(Interpreter& interpreter,
                                           const flowcore::clsModules& node) {
  const QString number = P::text(node, Property::FaxNumber);
  const QString file = P::text(node, Property::FileName);
  interpreter.call().log(QStringLiteral("Sending Fax :: File Name : ") + file +
                         QStringLiteral(" : Fan Number : ") + number);
  // Faxes are not sent by this server: the module takes its failure link.
  co_return interpreter.follow(node, Property::OnFail);
}
