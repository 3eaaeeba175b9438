#include "TickSchedule.h"

#include <algorithm>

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
  return fullest >= 0 ? fullest : quietestSlot();
}

}  // namespace telephony
