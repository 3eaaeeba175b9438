#include <QProcess>

#include "CommandLineArguments.h"
#include "FlowPath.h"
#include "callrunner/placeholders/PlaceholderExpander.h"
#include "ProgramLauncher.h"
#include "SharedEmailAction.h"
#include "StepError.h"
#include "callrunner/email/EmailAction.h"
#include "callrunner/email/EmailFields.h"
#include "clsTapi.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/PropertyReader.h"
#include "flowcore/modules/clsEmailClass.h"

using flowcore::clsGeneral;
using P = flowcore::PropertyReader;

clsTapi::ActionOutcome clsTapi::follow(const flowcore::clsModules& node, const QString& link) {
  return {ActionOutcome::Kind::Enter, GetNextModuleName(node, link)};
}

StepTask<clsTapi::ActionOutcome> clsTapi::ProcessModule() {
  setInputTimer(false);
  const bool noModule = record_.strIvrsStatus.isEmpty();
  std::shared_ptr<flowcore::clsModules> node;
  int kind = flowcore::mtTerminate;
  if (noModule) {
    log(QStringLiteral("Process Module :: Null "));
    FlowPath::beginEntry(record_.strCallFlow, FlowPath::noModuleEntry());
  } else {
    // The separator goes in before the module is looked up, so a step that
    // cannot find its module leaves it in the flow path.
    FlowPath::beginEntry(record_.strCallFlow, QString());
    node = requireCurrentModule();
    kind = node->ModuleType();
    log(QStringLiteral("Process Module :: ") + node->ModuleName());
    FlowPath::appendSuffix(record_.strCallFlow, node->ModuleName());
  }
  log(QStringLiteral("Module Type :: ") + QString::number(kind));
  if (noModule || kind == flowcore::mtTerminate) {
    endCallAction();
    co_return ActionOutcome{};
  }
  switch (kind) {
    case flowcore::mtConnected:
      co_return follow(*node, QStringLiteral("NextModule"));
    case flowcore::mtPlayClass:
      co_return co_await playAction(*node);
    case flowcore::mtTimeout: {
      const ActionOutcome next = follow(*node, QStringLiteral("NextModule"));
      co_await PlayMessage(1);
      co_return next;
    }
    case flowcore::mtDigitClass:
      co_return digitMenuAction(*node);
    case flowcore::mtNumberClass:
      co_return numberInputAction(*node);
    case flowcore::mtRecordClass:
      co_return follow(*node, QStringLiteral("OnFinish"));
    case flowcore::mtTransferClass:
      co_await TransferCall(P::text(*node, QStringLiteral("DefaultExt")));
      co_return ActionOutcome{ActionOutcome::Kind::ContinueHere, {}};
    case flowcore::mtQueryClass:
      co_return co_await queryAction(*node);
    case flowcore::mtEmailClass:
      co_return co_await emailAction(*node);
    case flowcore::mtSendFax:
      co_return faxAction(*node);
    case flowcore::mtExecuteApp:
      co_return runProgramAction(*node);
    case flowcore::mtOpenScript:
      co_return co_await openScriptAction(*node);
    case flowcore::mtCondition:
      co_return co_await conditionAction(*node);
    default:
      log(QStringLiteral("Unrecognized Call Flow"));
      co_return ActionOutcome{ActionOutcome::Kind::Enter, clsGeneral::STATE_END()};
  }
}

void clsTapi::endCallAction() {
  log(QStringLiteral("Disconnect Call "));
  if (call_) call_->hangUp();
  writeStatus(QStringLiteral("Waiting for Call"));
}

StepTask<clsTapi::ActionOutcome> clsTapi::playAction(const flowcore::clsModules& node) {
  const int replays = P::number(node, QStringLiteral("ReplayCount"));
  const int pauseSeconds = P::number(node, QStringLiteral("PauseBetn"));
  for (int i = 0; i < (replays > 1 ? replays : 1); ++i) {
    co_await PlayMessage(0);
    if (pauseSeconds > 0) co_await pause(pauseSeconds * 1000);
  }
  co_return follow(node, QStringLiteral("NextModule"));
}

clsTapi::ActionOutcome clsTapi::digitMenuAction(const flowcore::clsModules& node) {
  FlowPath::appendSuffix(record_.strCallFlow, FlowPath::digitMenuSuffix(record_.strDigitString));
  if (record_.strDigitString.isEmpty()) return follow(node, QStringLiteral("OnTimeout"));
  const QString link = flowcore::ModuleLinks::keyLink(record_.strDigitString[0]);
  const QString target = link.isEmpty() ? QString() : GetNextModuleName(node, link);
  if (target.isEmpty()) {
    // No usable link: the menu stays, and the next tick times it out
    // unless another key comes first.
    record_.strDigitString.clear();
    setInputTimer(true);
    return {ActionOutcome::Kind::StopKeepTimer, {}};
  }
  return {ActionOutcome::Kind::Enter, target};
}

clsTapi::ActionOutcome clsTapi::numberInputAction(const flowcore::clsModules& node) {
  FlowPath::appendSuffix(record_.strCallFlow, FlowPath::numberInputSuffix(record_.strDigitString));
  if (record_.strDigitString.size() >= record_.bytMinLength)
    return follow(node, QStringLiteral("OnSuccess"));
  return follow(node, QStringLiteral("OnTimeout"));
}

StepTask<clsTapi::ActionOutcome> clsTapi::emailAction(const flowcore::clsModules& node) {
  const auto module = std::dynamic_pointer_cast<flowcore::clsEmailClass>(node.getModule());
  if (!module)
    throw StepError(StepError::kNoSuchProperty,
                    QStringLiteral("The module %1 cannot send e-mail").arg(node.ModuleName()));
  if (!mailer_) {
    mailer_ = &SharedEmailAction::forFolder(record_.strClAppPath);
    connect(mailer_, &callrunner::EmailAction::finished, this, &clsTapi::onMailFinished);
  }
  const auto fields = callrunner::EmailFields::fromModule(
      *module, [this](const QString& text) { return expand(text); });
  // The mail goes out off this thread; only this line's step waits for it.
  // EmailAction writes the outcome's log lines.
  mailOutcome_.reset();
  const quint64 request = mailer_->SendMail(fields);
  co_await steps_.waitFor(WaitFor::MailResult, request);
  const bool sent = mailOutcome_.value_or(false);
  co_return follow(node, sent ? QStringLiteral("OnSuccess") : QStringLiteral("OnFail"));
}

void clsTapi::onMailFinished(quint64 requestId, bool sent) {
  // A result for a step that was dropped meanwhile (the caller hung up, the
  // line stopped) finds no matching request and is ignored.
  if (requestId == 0 || !steps_.awaits(WaitFor::MailResult, requestId)) return;
  mailOutcome_ = sent;
  resumeStep();
}

clsTapi::ActionOutcome clsTapi::faxAction(const flowcore::clsModules& node) {
  const QString number = P::text(node, QStringLiteral("FaxNumber"));
  const QString file = P::text(node, QStringLiteral("FileName"));
  log(QStringLiteral("Sending Fax :: File Name : ") + file + QStringLiteral(" : Fan Number : ") +
      number);
  // Faxes are not sent by this server: the module takes its failure link.
  return follow(node, QStringLiteral("OnFail"));
}

clsTapi::ActionOutcome clsTapi::runProgramAction(const flowcore::clsModules& node) {
  const QString file = expand(P::text(node, QStringLiteral("FileName")));
  const QString written = P::text(node, QStringLiteral("CommandLine"));
  const QString commandLine = expand(written);
  log_.setLogLines({QStringLiteral("Run Application :: strAppName "),
                    QStringLiteral("Command Line :: ") + commandLine});
  FlowPath::appendSuffix(record_.strCallFlow, FlowPath::runProgramSuffix(file, commandLine));
  // An argument list, never a shell: no text of the call can add commands,
  // and a value a placeholder inserts is always one argument.
  const ProgramLauncher::Outcome launched = ProgramLauncher::start(
      file,
      CommandLineArguments::expanded(written, [this](const QString& text) { return expand(text); }),
      record_.strClAppPath);
  if (!launched.started) {
    log(QStringLiteral("Run Application :: Could not start :: ") + launched.reason);
    return follow(node, QStringLiteral("OnFail"));
  }
  return follow(node, QStringLiteral("OnSuccess"));
}

StepTask<clsTapi::ActionOutcome> clsTapi::openScriptAction(const flowcore::clsModules& node) {
  const QString target = GetNextModuleName(node, QStringLiteral("ScriptName"));
  FlowPath::appendSuffix(record_.strCallFlow, FlowPath::openScriptSuffix(target));
  log(QStringLiteral("New Script :: ") + target);
  co_await locateScript(target);
  // A target the set lacks leaves the line without a current script: the
  // next action of this step then fails and its handler logs it.
  SelectScript(target);
  co_return ActionOutcome{ActionOutcome::Kind::ContinueHere, {}};
}

StepTask<void> clsTapi::TransferCall(QString extension) {
  log(QStringLiteral("Transfer Call :: Extension : ") + extension);
  // The one point inside a step where waiting events are handled.
  co_await yieldToEvents();
  const QString target = expand(extension);
  FlowPath::appendSuffix(record_.strCallFlow, FlowPath::transferSuffix(target));
  QString error;
  transferOutcome_.reset();
  bool succeeded = false;
  transferPending_ = true;
  if (!steps_.callerGone() && call_ && call_->blindTransfer(target, &error)) {
    if (!transferOutcome_) co_await steps_.waitFor(WaitFor::TransferOutcome);
    transferPending_ = false;
    succeeded = transferOutcome_.value_or(false);
    error = transferError_;
  } else if (steps_.callerGone() || !call_) {
    error = QStringLiteral("The line has no call");
  }
  transferPending_ = false;
  if (succeeded) {
    record_.strDigitString.clear();
    record_.strIvrsStatus.clear();
    co_return;
  }
  log(QStringLiteral("<<Error>> :: Transfer Call :: Error :: %1 : %2")
          .arg(StepError::kInvalidArgument)
          .arg(error));
  if (call_ && call_->state() != telephony::TelephonyCall::State::Disconnected) {
    co_await pause(kPauseAfterFailedTransferMs);
    // "tranferring" is the status text's fixed wording: not a typo to mend.
    writeStatus(QStringLiteral("Error while tranferring call ..."));
  }
  record_.strDigitString.clear();
  record_.strIvrsStatus.clear();
}
