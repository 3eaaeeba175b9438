#include "TelephonyAddress.h"
#include "TelephonyCall.h"
#include "platform/telephony/detail/SofiaTypes.h"

namespace telephony {

// The call is offered: notification, the offering state, 180 Ringing and the
// first ring. The engine may answer or hang up from any of these signals,
// so each step checks the call is still offering.
void TelephonyCall::offer() {
  state_ = State::Offering;
  emit line_->callNotification(this);
  if (state_ != State::Offering || hangingUp_) return;
  setState(State::Offering);
  if (state_ != State::Offering || hangingUp_ || answered_) return;
  nua_respond(handle_, SIP_180_RINGING, TAG_END());
  ringTimer_.start(line_->settings().ringIntervalMs, Qt::CoarseTimer, this);
  ring();
}

}  // namespace telephony
