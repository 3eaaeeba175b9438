/*
 * Handles call transfer by REFER. blindTransfer sends a REFER towards an extension or SIP address
 * and starts the transfer timer. The outcome comes either as a refusal of the REFER
 * (onReferResponse) or as NOTIFYs whose sipfrag body carries the transferee's status (onNotify).
 * endTransfer reports it once and hangs up after a success. The transferring flag guards each
 * step, so answers arriving after an outcome are ignored; REFERs from the far end are refused with
 * 403.
 */
#include "TelephonyAddress.h"
#include "TelephonyCall.h"
#include "platform/telephony/detail/SipTarget.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

namespace {

// "SIP/2.0 200 OK" -> 200 and "OK"; 0 when the fragment has no status line.
int sipfragStatus(sip_t const* sip, QString* reason) {
  if (!sip || !sip->sip_payload) return 0;
  const QByteArray body(sip->sip_payload->pl_data, int(sip->sip_payload->pl_len));
  // Only the first line of the body counts; with no newline indexOf gives -1 and left takes the
  // whole body.
  const QByteArray line = body.left(body.indexOf('\n')).trimmed();
  const QList<QByteArray> parts = line.split(' ');
  if (parts.size() < 2 || !parts[0].startsWith("SIP/")) return 0;
  bool ok = false;
  const int code = parts[1].toInt(&ok);
  *reason = QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2));
  return ok ? code : 0;
}

bool subscriptionEnded(sip_t const* sip) {
  return sip && sip->sip_subscription_state && sip->sip_subscription_state->ss_substate &&
         qstricmp(sip->sip_subscription_state->ss_substate, "terminated") == 0;
}

}  // namespace

bool TelephonyCall::blindTransfer(const QString& extension, QString* error) {
  QString problem;
  const QString target = SipTarget::from(extension, transferDomain_);
  // The checks run in order, so only the first problem found is reported.
  if (!isUp() || hangingUp_)
    problem = QStringLiteral("The call is not connected");
  else if (transferring_)
    problem = QStringLiteral("A transfer is already under way");
  else if (target.isEmpty())
    problem = QStringLiteral("\"%1\" is not an extension or SIP address").arg(extension);
  if (!problem.isEmpty()) {
    qCWarning(lcTelephony).noquote()
        << QStringLiteral("%1: transfer refused: %2").arg(logName(), problem);
    if (error) *error = problem;
    return false;
  }
  transferring_ = true;
  transferTimer_.start(transferTimeoutMs_, Qt::CoarseTimer, this);
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: transferring to %2").arg(logName(), target);
  const QByteArray referTo = target.toUtf8();
  nua_refer(handle_, SIPTAG_REFER_TO_STR(referTo.constData()), TAG_END());
  return true;
}

// The line transfers its callers itself and is never transferred: a REFER
// from the peer is refused, so the stack sends no NOTIFY for it, and the call
// goes on.
void TelephonyCall::onRefer() {
  qCInfo(lcTelephony).noquote()
      << QStringLiteral("%1: REFER from the far end refused").arg(logName());
  nua_respond(handle_, SIP_403_FORBIDDEN, NUTAG_WITH_THIS(line_->nua_), TAG_END());
}

void TelephonyCall::onReferResponse(int status, const QString& phrase) {
  // Only a refusal ends the transfer here; a 2xx merely accepts the REFER, and the outcome follows
  // in NOTIFYs.
  if (transferring_ && status >= 300) endTransfer(false, status, phrase);
}

void TelephonyCall::onNotify(sip_s const* sip) {
  if (!transferring_) return;
  QString reason;
  const int code = sipfragStatus(sip, &reason);
  // A final sipfrag status decides the outcome. A 1xx such as 100 Trying keeps waiting, unless the
  // subscription has terminated, which fails the transfer with code 0.
  if (code >= 200)
    endTransfer(code < 300, code, reason);
  else if (subscriptionEnded(sip))
    endTransfer(false, 0, QStringLiteral("The transfer ended without an outcome"));
}

// Reports the outcome; a transferred caller is gone, so the call then ends.
void TelephonyCall::endTransfer(bool succeeded, int sipCode, const QString& reason) {
  if (!transferring_) return;
  transferring_ = false;
  transferTimer_.stop();
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: transfer %2 (%3 %4)")
                                       .arg(logName(), succeeded ? "succeeded" : "failed")
                                       .arg(sipCode)
                                       .arg(reason);
  emit transferFinished(succeeded, sipCode, reason);
  if (succeeded) hangUp();
}

}  // namespace telephony
