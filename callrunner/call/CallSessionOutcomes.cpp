#include "callrunner/call/SharedEmailAction.h"
#include "callrunner/email/EmailAction.h"
#include "CallSession.h"
#include "callrunner/line/LineAddress.h"

StepMachine::ResultWait<TransferOutcome> CallSession::transfer(const QString& target) {
  auto outcome = std::make_shared<std::optional<TransferOutcome>>();
  // Numbered, so that the late answer to a transfer whose step was dropped
  // never resumes a later one.
  const quint64 request = ++lastTransferRequest_;
  const StepMachine::ResultWait<TransferOutcome> wait{&steps_, WaitFor::TransferOutcome, request,
                                                     outcome};
  if (steps_.callerGone() || !call_) {
    *outcome = TransferOutcome{false, QStringLiteral("The line has no call")};
    return wait;
  }
  // The first outcome counts: the far end's answer, or the caller hanging up
  // before it came.
  failTransfer_ = [this, outcome, request](const TransferOutcome& result) {
    if (outcome->has_value()) return;
    *outcome = result;
    failTransfer_ = nullptr;
    if (steps_.awaits(WaitFor::TransferOutcome, request)) resumeStep();
  };
  auto answered = std::make_shared<QMetaObject::Connection>();
  *answered = connect(call_, &telephony::TelephonyCall::transferFinished, this,
                      [this, outcome, answered, request](bool succeeded, int sipCode,
                                                         const QString& reason) {
                        disconnect(*answered);
                        if (outcome->has_value()) return;
                        *outcome = TransferOutcome{
                            succeeded, QStringLiteral("%1 %2").arg(sipCode).arg(reason)};
                        failTransfer_ = nullptr;
                        if (steps_.awaits(WaitFor::TransferOutcome, request)) resumeStep();
                      });
  QString error;
  if (!call_->blindTransfer(target, &error)) {
    disconnect(*answered);
    failTransfer_ = nullptr;
    if (!outcome->has_value()) *outcome = TransferOutcome{false, error};
  }
  return wait;
}

StepMachine::ResultWait<bool> CallSession::sendMail(const callrunner::EmailFields& fields) {
  if (!mailer_) mailer_ = &SharedEmailAction::forFolder(line_.files().strClAppPath);
  auto outcome = std::make_shared<std::optional<bool>>();
  const quint64 request = mailer_->SendMail(fields);
  auto finished = std::make_shared<QMetaObject::Connection>();
  *finished = connect(mailer_, &callrunner::EmailAction::finished, this,
                      [this, request, outcome, finished](quint64 requestId, bool sent) {
                        if (requestId != request) return;
                        disconnect(*finished);
                        // A result for a step that was dropped meanwhile (the
                        // line stopped) finds no step waiting for it.
                        if (!steps_.awaits(WaitFor::MailResult, request)) return;
                        *outcome = sent;
                        resumeStep();
                      });
  return {&steps_, WaitFor::MailResult, request, outcome};
}
