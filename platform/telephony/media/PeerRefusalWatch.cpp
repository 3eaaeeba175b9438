#include "PeerRefusalWatch.h"

namespace telephony {

bool PeerRefusalWatch::onRefused(Clock::time_point now) {
  if (reported_) return false;
  if (!firstRefusal_) firstRefusal_ = now;
  if (now - *firstRefusal_ < kGoneAfter) return false;
  reported_ = true;
  return true;
}

void PeerRefusalWatch::onPeerPacket() { firstRefusal_.reset(); }

void PeerRefusalWatch::reset() {
  firstRefusal_.reset();
  reported_ = false;
}

}  // namespace telephony
