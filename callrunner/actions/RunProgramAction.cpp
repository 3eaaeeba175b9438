/*
 * Starts the program a run-program module names. The file and command line are expanded through
 * placeholders, logged and added to the call's flow path. The program is then launched with an
 * argument list, and the step follows OnSuccess or OnFail by whether it started.
 */
#include "RunProgramAction.h"

#include "callrunner/actions/CommandLineArguments.h"
#include "callrunner/kernel/FlowPath.h"
#include "callrunner/actions/ProgramLauncher.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/PropertyReader.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

StepTask<ActionOutcome> RunProgramAction::process(Interpreter& interpreter,
                                                  const flowcore::clsModules& node) {
  CallControl& call = interpreter.call();
  clsFlowData& flow = interpreter.record();
  const QString file = interpreter.expand(P::text(node, Property::FileName));
  // The written command line stays unexpanded here: arguments are taken from it and each is
  // expanded on its own, while the expanded whole text is only logged and added to the flow path.
  const QString written = P::text(node, Property::CommandLine);
  const QString commandLine = interpreter.expand(written);
  call.logLines({QStringLiteral("Run Application :: strAppName "),
                 QStringLiteral("Command Line :: ") + commandLine});
  FlowPath::appendSuffix(flow.strCallFlow, FlowPath::runProgramSuffix(file, commandLine));
  // An argument list, never a shell: no text of the call can add commands,
  // and a value a placeholder inserts is always one argument.
  const ProgramLauncher::Outcome launched = ProgramLauncher::start(
      file,
      CommandLineArguments::expanded(
          written, [&interpreter](const QString& text) { return interpreter.expand(text); }),
      interpreter.lineFiles().strClAppPath);
  // Only whether the process started picks the link; its exit is not awaited.
  if (!launched.started) {
    call.log(QStringLiteral("Run Application :: Could not start :: ") + launched.reason);
    co_return interpreter.follow(node, Property::OnFail);
  }
  co_return interpreter.follow(node, Property::OnSuccess);
}
