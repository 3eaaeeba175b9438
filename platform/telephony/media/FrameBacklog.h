#pragma once

#include <cstdint>

namespace telephony {

// The frames a stream owes its peer. Every clock tick makes one frame due;
// a media thread that was held up finds several due at once and sends them
// late rather than not at all, oldest first, a few per tick so that a long
// stall does not end in a burst of hundreds of packets towards one peer.
// Only a backlog beyond a second is given up: those frames are skipped (the
// stream's timestamps still advance, so the peer sees the gap) and counted.
class FrameBacklog {
 public:
  // The frame due now and two late ones: a backlog drains at twice the rate
  // it built up, a one-second stall within half a second.
  static constexpr int kMaxFramesPerTick = 3;
  static constexpr int kMaxOwedFrames = 50;

  struct Step {
    int send = 0;     // frames to send now, oldest first
    int late = 0;     // of those, the ones whose tick has passed
    int skipped = 0;  // frames given up before them
  };

  // `ticks` clock ticks came due since the previous call.
  Step onTicks(int ticks);
  int owed() const { return static_cast<int>(owed_); }
  void clear() { owed_ = 0; }

 private:
  std::int64_t owed_ = 0;
};

}  // namespace telephony
