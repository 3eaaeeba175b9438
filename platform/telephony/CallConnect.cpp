#include <QRandomGenerator>

#include "TelephonyAddress.h"
#include "TelephonyCall.h"
#include "platform/telephony/detail/SdpOffer.h"
#include "platform/telephony/detail/SessionTimer.h"  // complete for the call's members
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"
#include "platform/telephony/media/MediaSession.h"

namespace telephony {

TelephonyCall::TelephonyCall(TelephonyAddress* line, const QString& target)
    : TelephonyCall(line, nullptr, SdpOffer{}, std::nullopt) {
  target_ = target;
}

bool TelephonyCall::connectCall(QString* error) {
  if (target_.isEmpty() || handle_ || state_ != State::Idle) {
    if (error) *error = QStringLiteral("The call cannot be placed again");
    return false;
  }
  if (!openMedia(error)) {
    finish(503);
    return false;
  }
  handle_ = line_->newCallHandle(this, target_);
  if (!handle_) {
    if (error) *error = QStringLiteral("The SIP stack could not start the call");
    finish(500);
    return false;
  }
  sdpSessionId_ = QRandomGenerator::global()->generate();
  sdpVersion_ = sdpSessionId_;
  localSdp_ = SdpOffer::ownOffer(line_->mediaAddress(), media_->localPort(), sdpSessionId_);
  // Until the callee answers, the call is on its way. Reported once the
  // INVITE is out, so that a hang-up in answer to it has a request to end.
  state_ = State::InProgress;
  nua_invite(handle_, SIPTAG_CONTENT_TYPE_STR("application/sdp"),
             SIPTAG_PAYLOAD_STR(localSdp_.constData()), TAG_END());
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: calling %2").arg(logName(), target_);
  setState(State::InProgress);
  return true;
}

// The callee's answer: a 2xx carries its SDP, from which the media starts
// once the dialog is ready, and the session timer it chose; an answer that
// cannot be used ends the call. Answers to our refresh re-INVITEs have
// their own handling.
void TelephonyCall::onInviteResponse(int status, const QString& phrase, const sip_s* sip) {
  if (refreshing_) {
    onRefreshResponse(status, phrase, sip);
    return;
  }
  if (target_.isEmpty() || status < 200 || status >= 300 || answered_) return;
  const QByteArray body = sip && sip->sip_payload
                              ? QByteArray(sip->sip_payload->pl_data, int(sip->sip_payload->pl_len))
                              : QByteArray();
  const SdpOffer answer = SdpOffer::parse(body);
  answered_ = true;
  if (!answer.acceptable()) {
    qCWarning(lcTelephony).noquote()
        << QStringLiteral("%1: the callee's answer (%2 %3) cannot be used: %4")
               .arg(logName())
               .arg(status)
               .arg(phrase, answer.problem);
    endCause_ = 488;
    hangUp();
    return;
  }
  *offer_ = answer;
  noteSessionResponse(sip);
  if (dialogReady_) {
    startMedia();
    setState(State::Connected);
  }
}

}  // namespace telephony
