/*
 * Answers a ringing incoming call. openMedia opens the call's RTP session within the line's port
 * range and forwards its rejections, peer loss and digits. answer then builds the SDP answer from
 * the caller's offer and sends it in a 200 OK. If media cannot open, the INVITE is refused with
 * 503 instead, and the call is marked as hanging up with that cause.
 */
#include <QRandomGenerator>

#include "TelephonyAddress.h"
#include "TelephonyCall.h"
#include "platform/telephony/detail/SdpOffer.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"
#include "platform/telephony/media/MediaSession.h"

namespace telephony {

// The call's RTP session on a free port of the line's range.
bool TelephonyCall::openMedia(QString* error) {
  const LineSettings& line = line_->settings();
  QString mediaError;
  media_ = MediaSession::open(QHostAddress(line.sipAddress), line.rtpPortMin, line.rtpPortMax,
                              &mediaError);
  if (!media_) {
    const QString text = QStringLiteral("%1: no media: %2").arg(logName(), mediaError);
    qCWarning(lcTelephony).noquote() << text;
    if (error) *error = text;
    return false;
  }
  connect(media_.get(), &MediaSession::packetRejected, this, [this](const QString& reason) {
    qCWarning(lcTelephony).noquote() << QStringLiteral("%1: RTP %2").arg(logName(), reason);
    emit mediaRejected(reason);
  });
  // Refusals of our audio only make us ask the far end (CallProbe.cpp).
  connect(media_.get(), &MediaSession::peerGone, this, &TelephonyCall::probePeer);
  connect(media_.get(), &MediaSession::digitReceived, this, [this](QChar digit) {
    // Digits are passed on only while the flag allows it and the call is up; others are dropped.
    if (digitsOn_ && isUp()) emit digitReceived(digit);
  });
  return true;
}

bool TelephonyCall::answer(QString* error) {
  if (state_ != State::Offering || answered_ || hangingUp_) {
    if (error) *error = QStringLiteral("The call is not ringing");
    return false;
  }
  // With no port for media the call cannot be answered, so the ring stops and the INVITE is
  // refused.
  if (!openMedia(error)) {
    hangingUp_ = true;
    endCause_ = 503;
    ringTimer_.stop();
    nua_respond(handle_, SIP_503_SERVICE_UNAVAILABLE, TAG_END());
    return false;
  }
  sdpSessionId_ = QRandomGenerator::global()->generate();
  // The SDP origin version starts equal to the session id; refreshes reuse it while the session is
  // unchanged.
  sdpVersion_ = sdpSessionId_;
  localSdp_ = offer_->answer(line_->mediaAddress(), media_->localPort(), sdpSessionId_);
  answered_ = true;
  ringTimer_.stop();
  // The caller may send before its ACK is seen here (media starts then).
  media_->expect(offer_->peerAddress, offer_->peerPort);
  nua_respond(handle_, SIP_200_OK, SIPTAG_CONTENT_TYPE_STR("application/sdp"),
              SIPTAG_PAYLOAD_STR(localSdp_.constData()), TAG_END());
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: answered").arg(logName());
  return true;
}

}  // namespace telephony
