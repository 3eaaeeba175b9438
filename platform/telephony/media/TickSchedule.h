#pragma once

#include <array>
#include <cstdint>

namespace telephony {

// Spreads the streams' 20 ms frames over the whole period. The media clock
// beats every millisecond, and each beat is due for one of 20 slots in turn,
// so every stream still ticks once per 20 ms, but only the streams of one
// slot send at each beat. With all streams on one beat, the last one of a
// few hundred would send several milliseconds after the first, and its
// packets would wander by as much as the send loop's time varies.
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

  // The slot holding the fewest streams, for a stream that joins; `join`
  // and `leave` keep the counts.
  int quietestSlot() const;
  void join(int slot) { ++load_[slot]; }
  void leave(int slot) { --load_[slot]; }

 private:
  std::uint64_t beat_ = 0;
  std::array<int, kSlots> load_{};
};

}  // namespace telephony
