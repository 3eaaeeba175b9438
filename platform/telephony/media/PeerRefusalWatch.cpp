/*
 * Remembers when the current spell of refusals began; a spell lasting kGoneAfter is reported once,
 * then a new one starts.
 */
#include "PeerRefusalWatch.h"

namespace telephony {

bool PeerRefusalWatch::onRefused(Clock::time_point now) {
  if (!firstRefusal_) firstRefusal_ = now;
  if (now - *firstRefusal_ < kGoneAfter) return false;
  firstRefusal_.reset();
  return true;
}

void PeerRefusalWatch::onPeerPacket() { firstRefusal_.reset(); }

void PeerRefusalWatch::reset() { firstRefusal_.reset(); }

}  // namespace telephony
