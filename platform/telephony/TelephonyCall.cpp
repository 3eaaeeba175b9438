#include "TelephonyCall.h"

#include <QTimerEvent>

#include "TelephonyAddress.h"
#include "platform/telephony/detail/SdpOffer.h"
#include "platform/telephony/detail/SessionTimer.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"
#include "platform/telephony/media/MediaSession.h"

namespace telephony {

TelephonyCall::TelephonyCall(TelephonyAddress* line, nua_handle_s* handle, const SdpOffer& offer,
                             std::optional<QString> callerId)
    : line_(line),
      handle_(handle),
      offer_(std::make_unique<SdpOffer>(offer)),
      callerId_(std::move(callerId)),
      sessionTimer_(std::make_unique<SessionTimer>()) {}

TelephonyCall::~TelephonyCall() {
  if (media_) media_->stop();
  if (handle_) {
    nua_handle_bind(handle_, nullptr);
    nua_handle_destroy(handle_);
  }
}

// The call's timers are basic timers rather than QTimer objects: with
// thousands of calls up, a QTimer and its connection each cost about 400
// bytes per call.
void TelephonyCall::timerEvent(QTimerEvent* event) {
  const int id = event->timerId();
  if (id == ringTimer_.timerId()) {
    ring();
  } else if (id == transferTimer_.timerId()) {
    transferTimer_.stop();
    endTransfer(false, 408, QStringLiteral("Transfer timed out"));
  } else if (id == probeTimer_.timerId()) {
    probeTimer_.stop();
    onProbeTimeout();
  } else if (id == refreshTimer_.timerId()) {
    refreshTimer_.stop();
    sendRefresh();
  } else {
    QObject::timerEvent(event);
  }
}

AudioPlayout* TelephonyCall::playout() const { return media_.get(); }

void TelephonyCall::detectDigits() { digitsOn_ = true; }

void TelephonyCall::onCallState(int sofiaCallState, int status, const QString& phrase) {
  if (sofiaCallState == nua_callstate_ready && isUnanswered() && answered_) {
    startMedia();
    setState(State::Connected);
  } else if (sofiaCallState == nua_callstate_ready && isUnanswered()) {
    // A call we place may report its dialog ready before the answer's event.
    dialogReady_ = true;
  } else if (sofiaCallState == nua_callstate_terminated) {
    byeSent_ = false;  // whatever we sent is over: the handle can go with the call
    qCInfo(lcTelephony).noquote()
        << QStringLiteral("%1: call ended (%2 %3)").arg(logName()).arg(status).arg(phrase);
    int cause = endCause_;
    // The stack ends a session the far end failed to refresh with a BYE of
    // its own, shortly before the session expires.
    if (cause == 0 && !hangingUp_ && sinceRefresh_.isValid() &&
        sessionTimer_->peerLate(sinceRefresh_.elapsed())) {
      qCWarning(lcTelephony).noquote()
          << QStringLiteral("%1: the session expired: the far end did not refresh it")
                 .arg(logName());
      cause = 408;
    }
    if (cause == 0) cause = status >= 300 ? status : 200;
    finish(cause);
  }
}

// A re-INVITE: a refresh, a hold, or the media moving elsewhere. A readable
// offer is applied (new address, codec, direction) and answered; one that
// cannot be answered is refused and the call stays as it was. Without an
// offer the far end asks for ours: the 200 carries our current SDP and the
// answer comes in the ACK. Putting the call on hold and taking it back are
// reported (Hold, Connected) once the answer is sent.
void TelephonyCall::onReinvite(const QByteArray& sdp) {
  if (!answered_ || hangingUp_) {
    nua_respond(handle_, SIP_491_REQUEST_PENDING, TAG_END());
    return;
  }
  const bool offered = !sdp.trimmed().isEmpty();
  QString problem;
  if (offered && !applyPeerSdp(sdp, false, &problem)) {
    qCWarning(lcTelephony).noquote()
        << QStringLiteral("%1: re-INVITE refused with 488: %2").arg(logName(), problem);
    nua_respond(handle_, SIP_488_NOT_ACCEPTABLE, TAG_END());
    return;
  }
  offerInOurAnswer_ = !offered;
  nua_respond(handle_, SIP_200_OK, SIPTAG_CONTENT_TYPE_STR("application/sdp"),
              SIPTAG_PAYLOAD_STR(localSdp_.constData()), TAG_END());
  followHold();
}

// An answer must keep to the codec we offered: our offers carry one G.711
// codec. An older peer holds with the address 0.0.0.0: its packets still
// come from where they came from. The media restarts on the new address;
// our SDP follows the session (its origin's version changes with it, and
// only then).
bool TelephonyCall::applyPeerSdp(const QByteArray& sdp, bool isAnswer, QString* problem) {
  SdpOffer offer = SdpOffer::parse(sdp);
  if (!offer.acceptable()) {
    *problem = offer.problem;
    return false;
  }
  if (isAnswer && offer.payloadType != SdpOffer::parse(localSdp_).payloadType) {
    *problem = QStringLiteral("the answer chooses a codec we did not offer");
    return false;
  }
  if (offer.peerAddress == QHostAddress::AnyIPv4 || offer.peerAddress == QHostAddress::AnyIPv6) {
    offer.peerAddress = offer_->peerAddress;
    offer.direction = offer.direction == SdpOffer::Direction::RecvOnly ||
                              offer.direction == SdpOffer::Direction::Inactive
                          ? SdpOffer::Direction::Inactive
                          : SdpOffer::Direction::SendOnly;
  }
  *offer_ = offer;
  const QByteArray ours =
      offer_->answer(line_->mediaAddress(), media_->localPort(), sdpSessionId_, sdpVersion_);
  if (ours != localSdp_)
    localSdp_ =
        offer_->answer(line_->mediaAddress(), media_->localPort(), sdpSessionId_, ++sdpVersion_);
  if (isUp()) startMedia();
  return true;
}

// Every ACK of a 2xx of ours: it confirms the session timer the request
// asked for, and when our 200 carried an offer, it carries the answer. A
// session cannot be refused in an ACK: an answer that is missing or cannot
// be used leaves the media as it was, and the call goes on.
void TelephonyCall::onAck(const sip_s* sip) {
  if (hangingUp_) return;
  if (sessionTimer_->acknowledged()) armRefresh();
  if (!offerInOurAnswer_) return;
  offerInOurAnswer_ = false;
  const bool sdpType = !sip || !sip->sip_content_type || !sip->sip_content_type->c_type ||
                       qstricmp(sip->sip_content_type->c_type, "application/sdp") == 0;
  const QByteArray sdp =
      sip && sip->sip_payload && sdpType
          ? QByteArray(sip->sip_payload->pl_data, int(sip->sip_payload->pl_len))
          : QByteArray();
  QString problem;
  if (sdp.trimmed().isEmpty()) {
    qCWarning(lcTelephony).noquote()
        << QStringLiteral("%1: the ACK carries no answer to our offer; the media stays as it was")
               .arg(logName());
  } else if (!applyPeerSdp(sdp, true, &problem)) {
    qCWarning(lcTelephony).noquote()
        << QStringLiteral("%1: the answer in the ACK cannot be used (%2); the media stays as it was")
               .arg(logName(), problem);
  } else {
    followHold();
  }
}

// Only a change is reported: a refresh of a held call stays Hold, and a call
// answered on a held offer is Connected until its offer changes.
void TelephonyCall::followHold() {
  if (!isUp() || hangingUp_) return;
  const State now = offer_->holdsUs() ? State::Hold : State::Connected;
  if (now == state_) return;
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: %2").arg(
      logName(), now == State::Hold ? QStringLiteral("put on hold by the far end")
                                    : QStringLiteral("taken off hold by the far end"));
  setState(now);
}

void TelephonyCall::startMedia() {
  const auto codec = offer_->payloadType == int(MediaSession::Codec::Pcma)
                         ? MediaSession::Codec::Pcma
                         : MediaSession::Codec::Pcmu;
  media_->start(offer_->peerAddress, offer_->peerPort, codec, offer_->telephoneEventPt);
  media_->setSending(!offer_->holdsUs());
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: %2, RTP %3 -> %4:%5")
                                       .arg(logName(), offer_->holdsUs()
                                                           ? QStringLiteral("held")
                                                           : QStringLiteral("connected"))
                                       .arg(media_->localPort())
                                       .arg(offer_->peerAddress.toString())
                                       .arg(offer_->peerPort);
}

// The end of the call, however it came: Disconnected with its cause, then
// Idle; the line is free for the next call.
void TelephonyCall::finish(int cause) {
  if (state_ == State::Disconnected || state_ == State::Idle) return;
  ringTimer_.stop();
  refreshTimer_.stop();
  if (transferring_) endTransfer(false, cause, QStringLiteral("The call ended"));
  if (media_) media_->stop();
  if (handle_) {
    nua_handle_bind(handle_, nullptr);
    if (byeSent_)
      line_->keepEndedCall(handle_, logName());  // until our BYE's transaction ends
    else
      nua_handle_destroy(handle_);
    handle_ = nullptr;
  }
  setState(State::Disconnected, cause);
  setState(State::Idle);
  line_->callEnded(this);
}

// The line's stack has shut down (and sent BYE itself); its handles are gone.
void TelephonyCall::onShutdown() {
  handle_ = nullptr;
  finish(answered_ ? 200 : 480);
}

void TelephonyCall::setState(State state, int cause) {
  state_ = state;
  emit stateChanged(state, cause);
}

QString TelephonyCall::logName() const {
  if (!target_.isEmpty()) return line_->name() + QStringLiteral(" (call to ") + target_ + u')';
  return line_->name() + QStringLiteral(" (caller ") + callerId_.value_or(QStringLiteral("?")) +
         QLatin1Char(')');
}

}  // namespace telephony
