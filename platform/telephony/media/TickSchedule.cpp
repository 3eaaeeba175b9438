#include "TickSchedule.h"

#include <algorithm>

namespace telephony {

int TickSchedule::quietestSlot() const {
  return static_cast<int>(std::min_element(load_.begin(), load_.end()) - load_.begin());
}

}  // namespace telephony
