#include "TickSchedule.h"

#include <algorithm>
#include <cstdlib>

namespace telephony {

int TickSchedule::quietestSlot() const {
  return static_cast<int>(std::min_element(load_.begin(), load_.end()) - load_.begin());
}

int TickSchedule::slotToJoin(int share) const {
  int fullest = -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    const int load = load_[slot];
    if (load > 0 && load < share && (fullest < 0 || load > load_[fullest])) fullest = slot;
  }
  if (fullest >= 0) return fullest;
  const int farthest = farthestEmptySlot();
  return farthest >= 0 ? farthest : quietestSlot();
}

// The empty slot farthest (around the period) from every slot with streams,
// so that the clock's bursts of sends lie apart, with time between them for
// the rest of the machine; -1 when no slot is empty.
int TickSchedule::farthestEmptySlot() const {
  int best = -1;
  int bestDistance = -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (load_[slot] != 0) continue;
    int distance = kSlots;
    for (int other = 0; other < kSlots; ++other) {
      if (load_[other] == 0) continue;
      const int apart = std::abs(slot - other);
      distance = std::min({distance, apart, kSlots - apart});
    }
    if (distance > bestDistance) {
      best = slot;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace telephony
