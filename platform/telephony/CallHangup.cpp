#include "TelephonyCall.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

// BYE once answered; while ringing, a final error response ends the INVITE.
void TelephonyCall::hangUp() {
  if (hangingUp_ || !handle_ || state_ == State::Disconnected || state_ == State::Idle) return;
  hangingUp_ = true;
  ringTimer_.stop();
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: hanging up").arg(logName());
  if (answered_) {
    nua_bye(handle_, TAG_END());
  } else {
    endCause_ = 480;
    nua_respond(handle_, SIP_480_TEMPORARILY_UNAVAILABLE, TAG_END());
  }
}

}  // namespace telephony
