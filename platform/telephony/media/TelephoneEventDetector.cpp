/*
 * Reports each telephone-event key press once by remembering the current event's timestamp, code
 * and whether its end was seen, plus the last event that ended, whose late end copies are dropped.
 */
#include "TelephoneEventDetector.h"

namespace telephony {

namespace {

constexpr std::size_t kEventPayloadSize = 4;
constexpr std::uint8_t kEndBit = 0x80;

}  // namespace

char TelephoneEventDetector::keyOfEvent(int event) {
  static constexpr char kKeys[] = "0123456789*#ABCD";
  return (event >= 0 && event < 16) ? kKeys[event] : 0;
}

char TelephoneEventDetector::onPacket(bool marker, std::uint32_t timestamp,
                                      const std::uint8_t* payload, std::size_t size,
                                      bool* malformed) {
  if (malformed != nullptr) *malformed = false;
  if (payload == nullptr || size < kEventPayloadSize) {
    if (malformed != nullptr) *malformed = true;
    return 0;
  }
  const int event = payload[0];
  const bool end = (payload[1] & kEndBit) != 0;

  // E.g. three end packets with the same timestamp and event yield one key; a marker packet after
  // a seen end starts a press even at the same timestamp.
  const bool startsNewEvent =
      !inEvent_ || timestamp != timestamp_ || event != event_ || (marker && endSeen_);
  // A late copy of the event before the current one's end changes nothing.
  if (startsNewEvent && end && !marker && hasPrevious_ && timestamp == previousTimestamp_ &&
      event == previousEvent_) {
    return 0;
  }
  char key = 0;
  if (startsNewEvent) {
    // The event being left counts as previous only if its end was seen.
    hasPrevious_ = inEvent_ && endSeen_;
    previousTimestamp_ = timestamp_;
    previousEvent_ = event_;
    inEvent_ = true;
    endSeen_ = false;
    timestamp_ = timestamp;
    event_ = event;
    key = keyOfEvent(event);
  }
  if (end) endSeen_ = true;
  return key;
}

void TelephoneEventDetector::reset() { *this = TelephoneEventDetector(); }

}  // namespace telephony
