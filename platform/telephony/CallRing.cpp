#include "TelephonyAddress.h"
#include "TelephonyCall.h"

namespace telephony {

// One ring while the call is offering and not yet answered.
void TelephonyCall::ring() {
  if (state_ != State::Offering || answered_ || hangingUp_) {
    ringTimer_.stop();
    return;
  }
  emit line_->ringing();
}

}  // namespace telephony
