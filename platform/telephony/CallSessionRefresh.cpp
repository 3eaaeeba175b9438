#include <QRandomGenerator>

#include "TelephonyAddress.h"
#include "TelephonyCall.h"
#include "platform/telephony/detail/SessionTimer.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

namespace {

// The session timer's headers of a request or response.
SessionTimer::Headers sessionHeadersOf(const sip_t* sip) {
  SessionTimer::Headers headers;
  if (!sip) return headers;
  if (const sip_session_expires_t* expires = sip->sip_session_expires) {
    headers.sessionExpires = unsigned(expires->x_delta);
    if (expires->x_refresher) headers.refresher = QString::fromLatin1(expires->x_refresher);
  }
  if (sip->sip_min_se) headers.minSe = unsigned(sip->sip_min_se->min_delta);
  headers.supportsTimer = sip_has_feature(sip->sip_supported, "timer") != 0;
  headers.requiresTimer = sip_has_feature(sip->sip_require, "timer") != 0;
  return headers;
}

// RFC 3261 14.1: after a 491 the owner of the Call-ID (the side that placed
// the call) waits 2.1 to 4 s, the other side up to 2 s.
int glareWaitMs(bool ownCallId) {
  return ownCallId ? QRandomGenerator::global()->bounded(2100, 4001)
                   : QRandomGenerator::global()->bounded(0, 2001);
}

}  // namespace

// An INVITE or re-INVITE of the far end: what it asks of the session timer
// counts once our 2xx to it is acknowledged (onAck).
void TelephonyCall::noteSessionRequest(const sip_s* sip) {
  sessionTimer_->requestReceived(sessionHeadersOf(sip));
}

// The far end's 2xx to an INVITE of ours: the timer it agreed to.
void TelephonyCall::noteSessionResponse(const sip_s* sip) {
  sessionTimer_->responseReceived(sessionHeadersOf(sip));
  armRefresh();
}

// After every refresh, ours or the far end's: the next one of ours, when
// the line refreshes. The stack re-arms its own refresh at the same moment
// for half the interval; ours comes first, and sending it stops the stack's.
void TelephonyCall::armRefresh() {
  sinceRefresh_.start();
  refreshTimer_.stop();
  refreshRetried_ = false;
  if (sessionTimer_->refresher() == SessionTimer::Refresher::Us)
    refreshTimer_.start(sessionTimer_->refreshDelayMs(), Qt::PreciseTimer, this);
  qCDebug(lcTelephony).noquote()
      << QStringLiteral("%1: session %2").arg(logName(), sessionTimer_->describe());
}

// A refresh re-INVITE carrying our current SDP (same origin version while
// the session is unchanged), so the far end answers in its 200.
void TelephonyCall::sendRefresh() {
  if (!isUp() || hangingUp_ || !handle_ || refreshing_) return;
  refreshing_ = true;
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: refreshing the session").arg(logName());
  nua_invite(handle_, SIPTAG_CONTENT_TYPE_STR("application/sdp"),
             SIPTAG_PAYLOAD_STR(localSdp_.constData()), TAG_END());
}

// The far end's answer to our refresh. A 2xx carries its answer to our SDP
// (it may move the media) and the timer it agreed to. A 491 (its own
// re-INVITE crossed ours) is retried once after a random wait. 408 or 481
// (or no answer at all) means the far end no longer has the call or cannot
// be reached: the call ends. The stack drops the dialog itself on these
// answers before we see them (RFC 3261 12.2.1.2), so its state reports the
// end; the BYE is for a dialog it would keep. Other refusals leave the call
// as it is.
void TelephonyCall::onRefreshResponse(int status, const QString& phrase, const sip_s* sip) {
  if (status < 200) return;
  refreshing_ = false;
  if (status < 300) {
    noteSessionResponse(sip);
    const QByteArray sdp = sip && sip->sip_payload ? QByteArray(sip->sip_payload->pl_data,
                                                                int(sip->sip_payload->pl_len))
                                                   : QByteArray();
    QString problem = QStringLiteral("it carries no SDP");
    if (!sdp.trimmed().isEmpty() && applyPeerSdp(sdp, true, &problem))
      followHold();
    else
      qCWarning(lcTelephony).noquote()
          << QStringLiteral("%1: the answer to our refresh cannot be used (%2); the media stays "
                            "as it was")
                 .arg(logName(), problem);
    return;
  }
  if (status == 491 && !refreshRetried_) {
    refreshRetried_ = true;
    const int waitMs = glareWaitMs(!target_.isEmpty());
    qCInfo(lcTelephony).noquote()
        << QStringLiteral("%1: session refresh crossed a request of the far end (491); again in "
                          "%2 ms")
               .arg(logName())
               .arg(waitMs);
    refreshTimer_.start(waitMs, Qt::PreciseTimer, this);
    return;
  }
  if (status == 408 || status == 481) {
    qCWarning(lcTelephony).noquote() << QStringLiteral("%1: session refresh failed (%2 %3): ending "
                                                       "the call")
                                            .arg(logName())
                                            .arg(status)
                                            .arg(phrase);
    if (endCause_ == 0) endCause_ = status;
    hangUp();
    return;
  }
  qCWarning(lcTelephony).noquote()
      << QStringLiteral("%1: session refresh refused (%2 %3)").arg(logName()).arg(status).arg(phrase);
}

}  // namespace telephony
