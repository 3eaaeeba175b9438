/*
 * Plays the module's message 0 at least once, pausing PauseBetn seconds after each play, then
 * follows NextModule.
 */
#include "PlayAction.h"

#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/PropertyReader.h"

using P = flowcore::PropertyReader;
using Property = flowcore::ModuleProperty;

StepTask<ActionOutcome> PlayAction::process(Interpreter& interpreter,
                                            const flowcore::clsModules& node) {
  const int replays = P::number(node, Property::ReplayCount);
  const int pauseSeconds = P::number(node, Property::PauseBetn);
  // A ReplayCount of 0 or 1 plays once; 3 plays three times, each followed by its pause.
  for (int i = 0; i < (replays > 1 ? replays : 1); ++i) {
    co_await interpreter.PlayMessage(0);
    if (pauseSeconds > 0) co_await interpreter.call().pause(pauseSeconds * 1000);
  }
  co_return interpreter.follow(node, Property::NextModule);
}
