/*
 * Enters a module of the current script for a line and plays its opening prompt. GotoModule clears
 * the line's per-module state, sets up input modules, and returns true when the step goes straight
 * on to act on the module, or false when it waits for keys or a recording or stops.
 * GetNextModuleName turns a link property into a module name of the current script. PlayMessage
 * speaks a module's text or plays its prompt files.
 */
#include "StepError.h"
#include "callrunner/speaking/PromptExpressionPlayer.h"
#include "clsTapi.h"
#include "flowcore/script/PropertyReader.h"
#include "platform/speech/Voice.h"

using flowcore::clsGeneral;
using P = flowcore::PropertyReader;

// These modules wait for the caller's keys or voice, or hand the call on, so they cannot run once
// the caller has gone.
bool clsTapi::needsCaller(int moduleType) {
  return moduleType == flowcore::mtDigitClass || moduleType == flowcore::mtNumberClass ||
         moduleType == flowcore::mtRecordClass || moduleType == flowcore::mtTransferClass;
}

StepTask<bool> clsTapi::GotoModule(QString name) {
  record_.blnDigitTimerEnabled = false;
  setInputTimer(false);
  recordTimer_.stop();
  // The end state is entered only when the script holds a terminate module under that name;
  // otherwise the name is cleared and treated as no module.
  if (name == clsGeneral::STATE_END()) {
    const auto end = currentScript_ ? currentScript_->Item(name) : nullptr;
    if (!end || end->ModuleType() != flowcore::mtTerminate) name.clear();
  }
  // A blank name leaves the line with no current module, and true lets the step go on, so the next
  // processing sees the empty status and ends the call.
  if (name.trimmed().isEmpty()) {
    record_.strIvrsStatus.clear();
    co_return true;
  }
  // The digits of the module being left are written to its DigitBuffer value before the clearing
  // below wipes strDigitString.
  if (const auto leaving = currentModule()) {
    const auto kind = leaving->ModuleType();
    if (kind == flowcore::mtDigitClass || kind == flowcore::mtNumberClass)
      writeCallValue(*leaving, QStringLiteral("DigitBuffer"), record_.strDigitString);
  }
  if (!currentScript_)
    throw StepError(StepError::kObjectNotSet, QStringLiteral("The line has no current script"));
  const auto node = currentScript_->Item(name);
  if (!node)
    throw StepError(StepError::kInvalidArgument,
                    QStringLiteral("The script has no module \"%1\"").arg(name));
  if (steps_.callerGone() && needsCaller(node->ModuleType())) {
    // The caller hung up during the step: it ends before the first module
    // that would wait for the caller or hand the call on.
    log(QStringLiteral("Caller Hung Up :: Stopped before ") + node->ModuleName());
    record_.strIvrsStatus.clear();
    co_return false;
  }
  // Input limits start at 0 for every module, so a previous module's lengths, digits or beep never
  // carry over; only the input modules below set them again.
  record_.bytMaxLength = 0;
  record_.bytMinLength = 0;
  writeStatus(node->ModuleName());
  record_.strDigitString.clear();
  record_.intTimerIntervalCounter = 0;
  record_.blnPlayBeep = false;
  setInputTimer(false);
  record_.strIvrsStatus = node->ModuleName();

  switch (node->ModuleType()) {
    // Input modules return false: the line waits for keys or the time-out.
    case flowcore::mtNumberClass:
      enterNumberInput(*node);
      co_await PlayMessage(1);
      co_return false;
    case flowcore::mtDigitClass:
      enterDigitMenu(*node);
      co_await PlayMessage(1);
      co_return false;
    case flowcore::mtRecordClass:
      record_.intRecordTime = static_cast<qint16>(P::number(*node, QStringLiteral("RecordLen")));
      log(node->ModuleName() + QStringLiteral(" :: Recording "));
      co_await PlayMessage(0);
      if (P::flag(*node, QStringLiteral("PlayBeep")))
        co_await PlayPromptFile(record_.strBeepFileName, speech::Voice::SVSFDefault);
      StartRecording();
      // A recording that could not start moves on at once.
      co_return !record_.blnRecord;
    case flowcore::mtTimeout:
    case flowcore::mtTransferClass:
      log(node->ModuleName());
      co_await PlayMessage(0);
      co_return true;
    case flowcore::mtTerminate:
      log(node->ModuleName());
      co_await PlayMessage(0);
      // Returns once everything queued on the voice has been spoken.
      co_await PlayText(QString(), speech::Voice::SVSFDefault);
      co_return true;
    case flowcore::mtPlayClass:
    case flowcore::mtQueryClass:
    case flowcore::mtEmailClass:
    case flowcore::mtSendFax:
    case flowcore::mtExecuteApp:
    case flowcore::mtOpenScript:
    case flowcore::mtCondition:
      log(node->ModuleName());
      co_return true;
    // An unknown module type stops the step without acting on it.
    default:
      co_return false;
  }
}

void clsTapi::enterNumberInput(const flowcore::clsModules& node) {
  record_.bytMaxLength = static_cast<quint8>(P::number(node, QStringLiteral("MaxLength")));
  record_.bytMinLength = static_cast<quint8>(P::number(node, QStringLiteral("MinLength")));
  record_.blnPlayBeep = P::flag(node, QStringLiteral("PlayBeep"));
  // The time-out is stored in seconds and kept in milliseconds: 5 becomes 5000.
  record_.lngTimeoutInterval = P::number(node, QStringLiteral("TimeOut")) * 1000;
  record_.blnDigitTimerEnabled = true;
  // A preset buffer counts as typed digits: with MinLength 2, a buffer of "12" already meets the
  // minimum that numberInputAction checks.
  record_.strDigitString = expand(P::text(node, QStringLiteral("PreDefBuffer")));
  log(node.ModuleName() + QStringLiteral(" :: Length %1-%2 :  : Timeout %3")
                              .arg(record_.bytMinLength)
                              .arg(record_.bytMaxLength)
                              .arg(record_.lngTimeoutInterval));
}

void clsTapi::enterDigitMenu(const flowcore::clsModules& node) {
  // A menu takes exactly one key.
  record_.bytMaxLength = 1;
  record_.bytMinLength = 1;
  record_.blnPlayBeep = P::flag(node, QStringLiteral("PlayBeep"));
  record_.lngTimeoutInterval = P::number(node, QStringLiteral("TimeOut")) * 1000;
  record_.blnDigitTimerEnabled = true;
  log(node.ModuleName() + QStringLiteral(" :: Timeout %1").arg(record_.lngTimeoutInterval));
}

QString clsTapi::GetNextModuleName(const flowcore::clsModules& node, const QString& property) {
  try {
    const QString value = P::text(node, property);
    // For an open-script module the value is a script name, so it is returned without a module
    // lookup.
    if (node.ModuleType() == flowcore::mtOpenScript) {
      log(QStringLiteral("Goto Next Script"));
      return value;
    }
    if (value.trimmed().isEmpty()) return value;
    // A name the script lacks gives an empty result; a name it has gives the module's own
    // spelling.
    const auto target = currentScript_ ? currentScript_->Item(value) : nullptr;
    if (!target) return QString();
    log(QStringLiteral("Next Module :: ") + target->ModuleName());
    return target->ModuleName();
  } catch (const std::exception&) {
    return QString();
  }
}

StepTask<void> clsTapi::PlayMessage(int flags) {
  const auto node = requireCurrentModule();
  if (P::flag(*node, QStringLiteral("isTextMsg"))) {
    const QString text = P::text(*node, QStringLiteral("TextToPlay"));
    if (text.isEmpty()) co_return;
    const QString spoken = expandPrompt(text);
    log(QStringLiteral("Play Message :: ") + spoken);
    co_await PlayText(spoken, flags);
    co_return;
  }
  QString file = P::text(*node, QStringLiteral("FileName"));
  if (file.isEmpty()) co_return;
  // The file name is lowered first, so the application folder is inserted with its own letter
  // case.
  file = file.toLower().replace(QStringLiteral("@apppath[]"), record_.strClAppPath);
  // A prompt expression ("@..." numbers, digits, dates) queues its prompt
  // files on the voice in the background, whatever the flags: the step goes
  // on while they play one after another, and the caller's first key in the
  // next input module stops them. Prompts found before an expression failed
  // are queued too.
  callrunner::PromptExpressionPlayer player(
      currentScript_.get(), [this](const QString& text) { return expandPrompt(text); });
  const bool expression = player.PlayRevisedFiles(file);
  for (const QString& prompt : player.files())
    co_await PlayPromptFile(prompt, speech::Voice::SVSFlagsAsync);
  // A prompt expression stands for the prompts just queued, so the name itself is not played as a
  // file.
  if (expression) co_return;
  log(QStringLiteral("Play File :: ") + file);
  co_await PlayPromptFile(file, flags);
}
