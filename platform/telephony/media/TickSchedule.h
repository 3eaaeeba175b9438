#pragma once

#include <array>
#include <cstdint>

namespace telephony {

// Places the streams' 20 ms frames in the period. The period has 20 beats
// of a millisecond, each due for one of 20 slots in turn, so every stream
// ticks once per 20 ms, and only the streams of one slot send at a beat.
// A clock wakes only for the beats whose slot holds streams, so streams
// fill a few slots (up to a share each) rather than all twenty: a few dozen
// streams cost one wake-up per frame, not twenty. The share bounds a slot's
// burst of sends: with all streams on one beat, the last one of a few
// hundred would send several milliseconds after the first, and its packets
// would wander by as much as the send loop's time varies.
class TickSchedule {
 public:
  static constexpr int kSlots = 20;
  static constexpr long kBeatNanoseconds = 1'000'000;

  // Calls visit(slot, ticks) for every slot that came due during `beats`
  // beats since the previous call, in the order they came due; `ticks` is
  // how many times the slot came due (more than one after a stall).
  template <typename Visit>
  void advance(std::uint64_t beats, Visit&& visit) {
    const std::uint64_t rounds = beats / kSlots;
    const int extra = static_cast<int>(beats % kSlots);
    const int first = static_cast<int>(beat_ % kSlots);
    for (int i = 0; i < kSlots; ++i) {
      const int ticks = static_cast<int>(rounds) + (i < extra ? 1 : 0);
      if (ticks > 0) visit((first + i) % kSlots, ticks);
    }
    beat_ += beats;
  }

  // How many beats after the last one advanced the next beat comes whose
  // slot busy(slot) is true (1 to kSlots); 0 when no slot is.
  template <typename Busy>
  int beatsUntilNext(Busy&& busy) const {
    for (int ahead = 1; ahead <= kSlots; ++ahead) {
      if (busy(static_cast<int>((beat_ + ahead - 1) % kSlots))) return ahead;
    }
    return 0;
  }
  std::uint64_t beats() const { return beat_; }

  // The slot holding the fewest streams; `join` and `leave` keep the counts.
  int quietestSlot() const;
  // For a stream that joins: the fullest slot that holds streams and fewer
  // than `share` of them, so that no new wake-up is needed; else the empty
  // slot farthest from the busy ones; else the quietest slot.
  int slotToJoin(int share) const;
  int streamsIn(int slot) const { return load_[slot]; }
  void join(int slot) { ++load_[slot]; }
  void leave(int slot) { --load_[slot]; }

 private:
  int farthestEmptySlot() const;

  std::uint64_t beat_ = 0;
  std::array<int, kSlots> load_{};
};

}  // namespace telephony
