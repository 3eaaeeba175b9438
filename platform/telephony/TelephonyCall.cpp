#include "TelephonyCall.h"

#include "MediaSession.h"
#include "SofiaTypes.h"
#include "TelephonyAddress.h"
#include "TelephonyLog.h"

namespace telephony {

namespace {
// A transfer target may ring a while before it answers and the outcome comes.
const int kTransferTimeoutMs = 60000;
}  // namespace

TelephonyCall::TelephonyCall(TelephonyAddress* line, nua_handle_s* handle, const SdpOffer& offer,
                             std::optional<QString> callerId)
    : line_(line), handle_(handle), offer_(offer), callerId_(std::move(callerId)) {
  ringTimer_.setInterval(line->settings().ringIntervalMs);
  connect(&ringTimer_, &QTimer::timeout, this, &TelephonyCall::ring);
  transferTimer_.setSingleShot(true);
  transferTimer_.setInterval(kTransferTimeoutMs);
  connect(&transferTimer_, &QTimer::timeout, this,
          [this] { endTransfer(false, 408, QStringLiteral("Transfer timed out")); });
}

TelephonyCall::~TelephonyCall() {
  if (media_) media_->stop();
  if (handle_) {
    nua_handle_bind(handle_, nullptr);
    nua_handle_destroy(handle_);
  }
}

AudioPlayout* TelephonyCall::playout() const { return media_.get(); }

void TelephonyCall::detectDigits() { digitsOn_ = true; }

void TelephonyCall::onCallState(int sofiaCallState, int status, const QString& phrase) {
  if (sofiaCallState == nua_callstate_ready && state_ == State::Offering && answered_) {
    startMedia();
    setState(State::Connected);
  } else if (sofiaCallState == nua_callstate_terminated) {
    qCInfo(lcTelephony).noquote()
        << QStringLiteral("%1: call ended (%2 %3)").arg(logName()).arg(status).arg(phrase);
    int cause = endCause_;
    if (cause == 0) cause = status >= 300 ? status : 200;
    finish(cause);
  }
}

// A re-INVITE (a refresh or a hold) gets the same answer again; the media
// keeps its peer.
void TelephonyCall::onReinvite() {
  if (!answered_ || hangingUp_) {
    nua_respond(handle_, SIP_491_REQUEST_PENDING, TAG_END());
    return;
  }
  nua_respond(handle_, SIP_200_OK, SIPTAG_CONTENT_TYPE_STR("application/sdp"),
              SIPTAG_PAYLOAD_STR(localSdp_.constData()), TAG_END());
}

void TelephonyCall::startMedia() {
  const auto codec = offer_.payloadType == int(MediaSession::Codec::Pcma)
                         ? MediaSession::Codec::Pcma
                         : MediaSession::Codec::Pcmu;
  media_->start(offer_.peerAddress, offer_.peerPort, codec, offer_.telephoneEventPt);
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: connected, RTP %2 -> %3:%4")
                                       .arg(logName())
                                       .arg(media_->localPort())
                                       .arg(offer_.peerAddress.toString())
                                       .arg(offer_.peerPort);
}

// The end of the call, however it came: Disconnected with its cause, then
// Idle; the line is free for the next call.
void TelephonyCall::finish(int cause) {
  if (state_ == State::Disconnected || state_ == State::Idle) return;
  ringTimer_.stop();
  if (transferring_) endTransfer(false, cause, QStringLiteral("The call ended"));
  if (media_) media_->stop();
  if (handle_) {
    nua_handle_bind(handle_, nullptr);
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
  return line_->name() + QStringLiteral(" (caller ") + callerId_.value_or(QStringLiteral("?")) +
         QLatin1Char(')');
}

}  // namespace telephony
