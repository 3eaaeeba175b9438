#include "FrameBacklog.h"

#include <algorithm>

namespace telephony {

FrameBacklog::Step FrameBacklog::onTicks(int ticks) {
  Step step;
  if (ticks <= 0) return step;
  owed_ += ticks;
  if (owed_ > kMaxOwedFrames) {
    step.skipped = static_cast<int>(owed_ - kMaxOwedFrames);
    owed_ = kMaxOwedFrames;
  }
  step.send = static_cast<int>(std::min<std::int64_t>(owed_, kMaxFramesPerTick));
  // Only the newest frame owed is due at this very tick; it is among those
  // sent when the backlog empties.
  step.late = step.send == owed_ ? step.send - 1 : step.send;
  owed_ -= step.send;
  return step;
}

}  // namespace telephony
