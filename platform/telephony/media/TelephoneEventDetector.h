#pragma once

#include <cstddef>
#include <cstdint>

namespace telephony {

// Turns telephone-event packets into key presses, each reported once.
//
// A key press is one event: it starts with the first packet seen for a new
// timestamp, or with a marker packet once the previous event's end was seen
// (a replayed recording repeats the same timestamp for the same key, and its
// timestamps may go backwards). The end packet, sent three times, never
// starts a new event, nor does a late end copy of the event before. Sequence numbers are not used:
// a replay repeats them.
class TelephoneEventDetector {
 public:
  // Result of one packet: the key of a press that starts with it, or 0.
  // *malformed (when given) is set when the payload is too short.
  char onPacket(bool marker, std::uint32_t timestamp, const std::uint8_t* payload, std::size_t size,
                bool* malformed = nullptr);

  void reset();

  // '0'-'9', '*', '#', 'A'-'D' for events 0-15; 0 for other events.
  static char keyOfEvent(int event);

 private:
  bool inEvent_ = false;
  bool endSeen_ = false;
  std::uint32_t timestamp_ = 0;
  int event_ = -1;
  // The ended event before the current one, whose late end copies are ignored.
  bool hasPrevious_ = false;
  std::uint32_t previousTimestamp_ = 0;
  int previousEvent_ = -1;
};

}  // namespace telephony
