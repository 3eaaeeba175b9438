/*
 * Runs one line's call flow. runStep repeats ProcessModule and GotoModule: each module's action,
 * found by kind in the action table, says whether to enter another module, run the now-current one
 * again, or stop. The loop is capped at kMaxActionsPerStep. Keys, input-timer ticks and recording
 * ends come in through takeDigit, inputTickStep, recordTimeOverStep and recordingEndedByHangUp,
 * which change the call record and may run a step. All call state lives in the call record reached
 * through CallControl: strIvrsStatus holds the current module's key and strDigitString the
 * caller's digits.
 */
#include "Interpreter.h"

#include "ActionTable.h"
#include "CallControl.h"
#include "callrunner/kernel/FlowPath.h"
#include "callrunner/kernel/InputTimerRule.h"
#include "callrunner/kernel/StepError.h"
#include "callrunner/placeholders/CallModuleCopies.h"
#include "callrunner/placeholders/PlaceholderExpansion.h"
#include "callrunner/speaking/PromptExpressionPlayer.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowcore/script/PropertyReader.h"
#include "platform/speech/Voice.h"

using flowcore::clsGeneral;
using P = flowcore::PropertyReader;

clsFlowData& Interpreter::record() { return call_.record(); }

const LineFiles& Interpreter::lineFiles() const { return call_.lineFiles(); }

// Enter goes to the target and loops only when GotoModule answers true. ContinueHere runs whatever
// module is current now. StopKeepTimer returns before the closing setInputTimer, so the timer
// stays as the action left it.
StepTask<void> Interpreter::runStep() {
  int actions = 0;
  for (;;) {
    // The count includes the first action, so the call ends on the 1001st pass: a two-module link
    // cycle stops after 1000 actions.
    if (++actions > kMaxActionsPerStep) {
      // A loop of links through modules that never wait for the caller.
      call_.log(QStringLiteral("Process Module :: Stopped after %1 modules without waiting for "
                               "the caller; ending the call")
                    .arg(kMaxActionsPerStep));
      // Clearing the module and the digit-timer flag leaves no module current, so the
      // setInputTimer after the loop turns the timer off.
      setCurrentModule(QString());
      record().blnDigitTimerEnabled = false;
      endCall();
      break;
    }
    const ActionOutcome outcome = co_await ProcessModule();
    if (outcome.kind == ActionOutcome::Kind::StopKeepTimer) co_return;
    if (outcome.kind == ActionOutcome::Kind::ContinueHere) continue;
    // An empty target still goes through GotoModule, which answers true; the next pass then takes
    // the Null path and hangs up.
    if (outcome.kind == ActionOutcome::Kind::Enter && co_await GotoModule(outcome.target)) continue;
    break;
  }
  // Reached after Stop, after a GotoModule that answered false, or after the cap. The timer comes
  // back on only if the last module left blnDigitTimerEnabled set.
  call_.setInputTimer(record().blnDigitTimerEnabled);
}

StepTask<ActionOutcome> Interpreter::ProcessModule() {
  // The timer stays off while an action runs; runStep sets it again when the step ends.
  call_.setInputTimer(false);
  clsFlowData& flow = record();
  // No current module means the flow ran out of links. A " End Call " entry is written and the
  // call ends.
  if (flow.strIvrsStatus.isEmpty()) {
    call_.log(QStringLiteral("Process Module :: Null "));
    FlowPath::beginEntry(flow.strCallFlow, FlowPath::noModuleEntry());
    // Logged as the end module's kind, whose part the missing module plays.
    call_.log(QStringLiteral("Module Type :: ") + QString::number(flowcore::mtTerminate));
    endCall();
    co_return ActionOutcome::stop();
  }
  // The separator goes in before the module is looked up, so a step that
  // cannot find its module leaves it in the flow path.
  FlowPath::beginEntry(flow.strCallFlow, QString());
  // Throws StepError when no script is current or the key names no module.
  const auto node = requireCurrentModule();
  const int kind = node->ModuleType();
  call_.log(QStringLiteral("Process Module :: ") + node->ModuleName());
  FlowPath::appendSuffix(flow.strCallFlow, node->ModuleName());
  call_.log(QStringLiteral("Module Type :: ") + QString::number(kind));
  ModuleAction* action = actions_.find(kind);
  // A kind with no action is sent to the end state. GotoModule keeps that name only if it names a
  // module whose action ends the call.
  if (!action) {
    call_.log(QStringLiteral("Unrecognized Call Flow"));
    co_return ActionOutcome::enter(clsGeneral::STATE_END());
  }
  co_return co_await action->process(*this, *node);
}

StepTask<bool> Interpreter::GotoModule(QString name) {
  clsFlowData& flow = record();
  flow.blnDigitTimerEnabled = false;
  call_.setInputTimer(false);
  call_.media().stopRecordTimer();
  const auto script = call_.scripts().currentScript();
  // Any other STATE_END is treated as an empty target.
  if (name == clsGeneral::STATE_END() && !isEndModule(script ? script->Item(name) : nullptr))
    name.clear();
  // A blank name clears the current module and answers true, so the next ProcessModule hangs up.
  if (name.trimmed().isEmpty()) {
    setCurrentModule(QString());
    co_return true;
  }
  // The module being left gets its leave hook before the target is looked up, so the hook runs
  // even when the lookup then throws.
  if (const auto leaving = currentModule())
    if (ModuleAction* action = actions_.find(leaving->ModuleType())) action->leave(*this, *leaving);
  if (!script)
    throw StepError(StepError::kObjectNotSet, QStringLiteral("The line has no current script"));
  const auto node = script->Item(name);
  if (!node)
    throw StepError(StepError::kInvalidArgument,
                    QStringLiteral("The script has no module \"%1\"").arg(name));
  ModuleAction* action = actions_.find(node->ModuleType());
  // Answering false ends the step without entering the module; the previous module's leave hook
  // has already run.
  if (call_.callerGone() && action && action->needsCaller()) {
    // The caller hung up during the step: it ends before the first module
    // that would wait for the caller or hand the call on.
    call_.log(QStringLiteral("Caller Hung Up :: Stopped before ") + node->ModuleName());
    setCurrentModule(QString());
    co_return false;
  }
  // Per-module input state starts from zero: lengths, digits, timer count and beep.
  flow.bytMaxLength = 0;
  flow.bytMinLength = 0;
  call_.writeStatus(node->ModuleName());
  setDigits(QString());
  flow.intTimerIntervalCounter = 0;
  flow.blnPlayBeep = false;
  setCurrentModule(node->ModuleName());
  // A kind without an action leaves the caller where it is.
  if (!action) co_return false;
  co_return co_await action->enter(*this, *node);
}

bool Interpreter::isEndModule(const std::shared_ptr<flowcore::clsModules>& node) const {
  if (!node) return false;
  const ModuleAction* action = actions_.find(node->ModuleType());
  return action && action->endsCall();
}

// A blank link returns its own text. A link naming no module, or a property read that throws,
// gives "", so a missing link acts as no link.
QString Interpreter::GetNextModuleName(const flowcore::clsModules& node, const QString& property) {
  try {
    const QString value = P::text(node, property);
    if (value.trimmed().isEmpty()) return value;
    const auto script = call_.scripts().currentScript();
    const auto target = script ? script->Item(value) : nullptr;
    if (!target) return QString();
    call_.log(QStringLiteral("Next Module :: ") + target->ModuleName());
    return target->ModuleName();
  } catch (const std::exception&) {
    return QString();
  }
}

ActionOutcome Interpreter::follow(const flowcore::clsModules& node, const QString& link) {
  return ActionOutcome::enter(GetNextModuleName(node, link));
}

void Interpreter::endCall() {
  call_.log(QStringLiteral("Disconnect Call "));
  call_.hangUp();
  call_.writeStatus(QStringLiteral("Waiting for Call"));
}

StepTask<void> Interpreter::PlayMessage(int flags) {
  const auto node = requireCurrentModule();
  // A text message is expanded and spoken; otherwise the module's file name is played.
  if (P::flag(*node, flowcore::ModuleProperty::isTextMsg)) {
    const QString text = P::text(*node, flowcore::ModuleProperty::TextToPlay);
    if (text.isEmpty()) co_return;
    // Expanded a slice at a time: a long text must not hold the other lines.
    const auto script = call_.scripts().currentScript();
    // Expansion goes one slice at a time, yielding to the line's events between slices until
    // advance reports it has finished.
    PlaceholderExpansion expansion(placeholders(), text, PlaceholderExpansion::Finish::LowerCase);
    while (!expansion.advance()) co_await call_.yieldToEvents();
    const QString spoken = expansion.text();
    call_.log(QStringLiteral("Play Message :: ") + spoken);
    co_await call_.media().PlayText(spoken, flags);
    co_return;
  }
  QString file = P::text(*node, flowcore::ModuleProperty::FileName);
  if (file.isEmpty()) co_return;
  // The name is lowercased before @apppath[] is replaced. So "@AppPath[]\Hi.wav" with app path
  // "C:\App" becomes "C:\App\hi.wav": the marker matches in any case and the app path keeps its
  // case.
  file = file.toLower().replace(QStringLiteral("@apppath[]"), lineFiles().strClAppPath);
  // A prompt expression ("@..." numbers, digits, dates) queues its prompt
  // files on the voice in the background, whatever the flags: the step goes
  // on while they play one after another, and the caller's first key in the
  // next input module stops them. Prompts found before an expression failed
  // are queued too.
  const auto script = call_.scripts().currentScript();
  callrunner::PromptExpressionPlayer player(
      script.get(), [this](const QString& text) { return expandPrompt(text); });
  // True when the file was a prompt expression; then only its queued files play and the plain file
  // is skipped.
  const bool expression = player.PlayRevisedFiles(file);
  for (const QString& prompt : player.files())
    co_await call_.media().PlayPromptFile(prompt, speech::Voice::SVSFlagsAsync);
  if (expression) co_return;
  call_.log(QStringLiteral("Play File :: ") + file);
  co_await call_.media().PlayPromptFile(file, flags);
}

bool Interpreter::takeDigit(QChar key) {
  // "Degit" is the log's fixed wording, which log readers search for.
  call_.log(QStringLiteral("Tapi Event :: Degit Receive : ") + key);
  const auto node = requireCurrentModule();
  ModuleAction* action = actions_.find(node->ModuleType());
  // A kind without an action still takes digits through the default rule.
  return action ? action->takeKey(*this, *node, key) : ModuleAction::takeDigitKey(*this, key);
}

bool Interpreter::collectKey(QChar key) {
  clsFlowData& flow = record();
  // The key is added before bytMaxLength is checked, so a module that wants no input throws away
  // this key and every key before it.
  setDigits(flow.strDigitString + key);
  if (flow.bytMaxLength == 0) {
    setDigits(QString());
    return false;
  }
  if (flow.strDigitString.size() == 1) {
    // The first key cuts the prompt short and starts the time-out's count.
    flow.blnPlayBeep = false;
    flow.intTimerIntervalCounter = InputTimerRule::kIntervalMs;
    call_.media().stopSpeech();
  }
  // With bytMaxLength 4, the fourth key completes the input. If bytMinLength were 5, the four
  // digits would become "" but the call would still answer true.
  if (flow.strDigitString.size() < flow.bytMaxLength) return false;
  const QString entered = flow.strDigitString.left(flow.bytMaxLength);
  setDigits(entered.size() < flow.bytMinLength ? QString() : entered);
  call_.log(QStringLiteral("getNumber ") + flow.strDigitString);
  // Completion clears the timer, its count and its time-out, as a time-out does in inputTickStep.
  call_.setInputTimer(false);
  flow.intTimerIntervalCounter = 0;
  flow.lngTimeoutInterval = 0;
  call_.media().stopSpeech();
  return true;
}

StepTask<void> Interpreter::inputTickStep() {
  clsFlowData& flow = record();
  // decide checks the time-out first. With lngTimeoutInterval 5000, the count reaches 5000 on the
  // eleventh tick, and that tick times out.
  switch (InputTimerRule::decide(flow)) {
    case InputTimerRule::Tick::RestartWhileSpeaking:
      // While the prompt is still speaking, the count starts again from zero, so the time-out only
      // counts from the prompt's end.
      flow.intTimerIntervalCounter = 0;
      break;
    case InputTimerRule::Tick::PlayBeep:
      flow.blnPlayBeep = false;
      // The beep is played in full before it is logged and the count starts again.
      co_await call_.media().PlayPromptFile(lineFiles().strBeepFileName, speech::Voice::SVSFDefault);
      call_.log(QStringLiteral("IVR Timer :: Play Beep ") + lineFiles().strBeepFileName);
      flow.intTimerIntervalCounter = 0;
      break;
    case InputTimerRule::Tick::TimeOut:
      call_.setInputTimer(false);
      flow.intTimerIntervalCounter = 0;
      flow.lngTimeoutInterval = 0;
      call_.media().stopSpeech();
      call_.log(QStringLiteral("IVR Timer :: Timeout "));
      // The time-out runs a step with whatever digits the record holds; the current module's
      // action decides what follows.
      co_await runStep();
      break;
    case InputTimerRule::Tick::CountOn:
      break;
  }
  // This runs after every case, including the resets, so a restarted count goes on from 500.
  flow.intTimerIntervalCounter += InputTimerRule::kIntervalMs;
}

StepTask<void> Interpreter::recordTimeOverStep() {
  // The timer is stopped first so no further tick arrives while the recording is saved.
  call_.media().stopRecordTimer();
  call_.log(QStringLiteral("Record Timer :: Time over"));
  StopRecording();
  co_await runStep();
}

// The caller hung up to end a message: the recording keeps what it captured
// and the module moves on to its finish link, without the caller.
StepTask<void> Interpreter::recordingEndedByHangUp() {
  call_.log(QStringLiteral("Record :: The caller hung up"));
  StopRecording();
  co_await runStep();
}

void Interpreter::StopRecording() {
  clsFlowData& flow = record();
  // Without a recording in progress this does nothing, so a time-over followed by a hang-up saves
  // the file only once.
  if (!flow.blnRecord) return;
  call_.log(QStringLiteral("Stop Recording"));
  flow.blnRecord = false;
  call_.media().stopRecordTimer();
  flow.strRecordedFileName = call_.media().saveRecording();
  FlowPath::appendSuffix(flow.strCallFlow, FlowPath::recordedSuffix(flow.strRecordedFileName));
  if (const auto node = currentModule())
    writeCallValue(*node, flowcore::ModuleProperty::RecordFileName, flow.strRecordedFileName);
}

// Answers null where requireCurrentModule throws.
std::shared_ptr<flowcore::clsModules> Interpreter::currentModule() const {
  const auto script = call_.scripts().currentScript();
  if (!script) return nullptr;
  return script->Item(call_.record().strIvrsStatus);
}

std::shared_ptr<flowcore::clsModules> Interpreter::requireCurrentModule() const {
  const auto script = call_.scripts().currentScript();
  if (!script)
    throw StepError(StepError::kObjectNotSet, QStringLiteral("The line has no current script"));
  const QString& key = call_.record().strIvrsStatus;
  auto node = script->Item(key);
  if (!node)
    throw StepError(StepError::kInvalidArgument,
                    QStringLiteral("The script has no module \"%1\"").arg(key));
  return node;
}

void Interpreter::writeCallValue(const flowcore::clsModules& node, const QString& property,
                                 const QVariant& value) {
  P::require(node, property);  // throws when the module has no such property
  // The value goes to the call's module copies, not to the script's module.
  call_.scripts().callModules().setValue(node, property, value);
}

PlaceholderExpander Interpreter::placeholders() const {
  // A new expander on each call, bound to the script that is current at that moment and to the
  // call's module copies.
  return PlaceholderExpander(call_.scripts().currentScript().get(), &call_.scripts().callModules(),
                             call_.lineFiles().strClAppPath);
}

QString Interpreter::expand(const QString& text) const {
  return placeholders().ReplacePlaceholders(text);
}

QString Interpreter::expandPrompt(const QString& text) const {
  return placeholders().expandPrompt(text);
}
