#include "MediaEngine.h"

#include <QDebug>
#include <algorithm>
#include <numeric>
#include <string>
#include <thread>

#include "MediaClock.h"
#include "MediaStream.h"

namespace telephony {

namespace {

std::string clockThreadName(int index) {
  // The first keeps the name a lone media thread always had.
  return index == 0 ? std::string("media clock") : "media clock " + std::to_string(index + 1);
}

}  // namespace

MediaEngine& MediaEngine::instance() {
  static MediaEngine engine(clockCountFor(std::thread::hardware_concurrency()));
  return engine;
}

int MediaEngine::clockCountFor(unsigned hardwareThreads) {
  return static_cast<int>(std::clamp<unsigned>(hardwareThreads, 1, kMaxClocks));
}

MediaEngine::MediaEngine(int clocks, int streamsPerClock, const ClockSystemCalls& calls)
    : streamsPerClock_(std::max(streamsPerClock, 1)) {
  // A clock that fails at once waits here for its place in the tables. It
  // is kept there even so: dropping it would join its thread while that
  // thread waits for this lock. A dead clock takes no stream, and it has
  // said why it stopped; the others carry the load.
  std::lock_guard lock(mutex_);
  for (int i = 0; i < std::max(clocks, 1); ++i) {
    const int index = static_cast<int>(clocks_.size());
    clocks_.push_back(std::make_unique<MediaClock>(
        clockThreadName(i), [this, index] { moveStreamsOff(index); }, calls));
  }
  loads_.assign(clocks_.size(), 0);
  if (liveClockCount() == 0) qCritical("Media: no media thread could be started");
}

MediaEngine::~MediaEngine() {
  {
    // A clock failing now keeps its streams: they go with it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  clocks_.clear();
}

int MediaEngine::liveClockCount() const {
  return static_cast<int>(std::count_if(clocks_.begin(), clocks_.end(),
                                        [](const auto& clock) { return clock->isRunning(); }));
}

std::vector<int> MediaEngine::clockLoads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

void MediaEngine::setStreamsPerClock(int streams) {
  std::lock_guard lock(mutex_);
  streamsPerClock_ = std::max(streams, 1);
}

// The first live clock below its share, else the least loaded live one;
// -1 when none is live.
int MediaEngine::clockForNewStream() const {
  int quietest = -1;
  for (int index = 0; index < static_cast<int>(clocks_.size()); ++index) {
    if (!clocks_[index]->isRunning()) continue;
    if (loads_[index] < streamsPerClock_) return index;
    if (quietest < 0 || loads_[index] < loads_[quietest]) quietest = index;
  }
  return quietest;
}

bool MediaEngine::attach(const std::shared_ptr<MediaStream>& stream) {
  std::lock_guard lock(mutex_);
  if (clockOf_.count(stream.get()) != 0) return false;
  return attachLocked(stream);
}

// A clock that dies between the choice and the attach refuses the stream;
// the next choice passes it over.
bool MediaEngine::attachLocked(const std::shared_ptr<MediaStream>& stream) {
  for (int index = clockForNewStream(); index >= 0; index = clockForNewStream()) {
    if (clocks_[index]->attach(stream)) {
      ++loads_[index];
      clockOf_.emplace(stream.get(), index);
      return true;
    }
    if (clocks_[index]->isRunning()) return false;
  }
  return false;
}

// On the dead clock's thread. Under the engine's lock, so that a stream
// leaves either before its clock hands it on or from its new clock.
void MediaEngine::moveStreamsOff(int clock) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  int moved = 0;
  for (const std::shared_ptr<MediaStream>& stream : clocks_[clock]->releaseStreams()) {
    clockOf_.erase(stream.get());
    --loads_[clock];
    if (attachLocked(stream)) {
      ++moved;
      continue;
    }
    qCritical("Media: no media thread is left for the call on RTP port %u: its audio ends",
              unsigned(stream->localPort()));
    stream->stop();
  }
  if (moved > 0) qWarning("Media: %d of its calls moved to the other media threads", moved);
}

void MediaEngine::detach(const std::shared_ptr<MediaStream>& stream) {
  std::lock_guard lock(mutex_);
  const auto found = clockOf_.find(stream.get());
  if (found == clockOf_.end()) return;
  clocks_[found->second]->detach(stream);
  --loads_[found->second];
  clockOf_.erase(found);
}

std::uint64_t MediaEngine::lateFrames() const {
  return std::accumulate(
      clocks_.begin(), clocks_.end(), std::uint64_t{0},
      [](std::uint64_t sum, const auto& clock) { return sum + clock->lateFrames(); });
}

std::uint64_t MediaEngine::skippedFrames() const {
  return std::accumulate(
      clocks_.begin(), clocks_.end(), std::uint64_t{0},
      [](std::uint64_t sum, const auto& clock) { return sum + clock->skippedFrames(); });
}

}  // namespace telephony
