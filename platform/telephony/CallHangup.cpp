#include "TelephonyCall.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

// BYE once answered; while ringing, a final error response ends the INVITE.
// A call ended with BYE is over once the BYE is sent: the line is free for
// its next call at once, and the BYE's transaction finishes on its own (the
// line logs its end). Waiting for its answer would keep the line busy for
// as long as the stack retries a BYE that is never answered, some 32 s.
void TelephonyCall::hangUp() {
  if (hangingUp_ || !handle_ || state_ == State::Disconnected || state_ == State::Idle) return;
  hangingUp_ = true;
  ringTimer_.stop();
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: hanging up").arg(logName());
  if (answered_) {
    nua_bye(handle_, TAG_END());
    byeSent_ = true;
    // The cause: why we ended the call, if anything went wrong before.
    const int cause = endCause_ ? endCause_ : lostCause_ ? lostCause_ : 200;
    // Reported from the event loop, as every end of a call is, not from
    // within the caller's hangUp().
    QMetaObject::invokeMethod(this, [this, cause] { finish(cause); }, Qt::QueuedConnection);
  } else {
    endCause_ = 480;
    nua_respond(handle_, SIP_480_TEMPORARILY_UNAVAILABLE, TAG_END());
  }
}

}  // namespace telephony
