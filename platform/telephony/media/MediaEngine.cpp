#include "MediaEngine.h"

#include <QDebug>
#include <algorithm>
#include <numeric>
#include <string>
#include <thread>

#include "MediaClock.h"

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

MediaEngine::MediaEngine(int clocks, int streamsPerClock)
    : streamsPerClock_(std::max(streamsPerClock, 1)) {
  for (int i = 0; i < std::max(clocks, 1); ++i) {
    auto clock = std::make_unique<MediaClock>(clockThreadName(i));
    // A clock that could not start has said why; the others carry the load.
    if (clock->isRunning()) clocks_.push_back(std::move(clock));
  }
  loads_.assign(clocks_.size(), 0);
  if (clocks_.empty()) qCritical("Media: no media thread could be started");
}

MediaEngine::~MediaEngine() = default;

std::vector<int> MediaEngine::clockLoads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

void MediaEngine::setStreamsPerClock(int streams) {
  std::lock_guard lock(mutex_);
  streamsPerClock_ = std::max(streams, 1);
}

int MediaEngine::clockForNewStream() const {
  const auto notFull = std::find_if(loads_.begin(), loads_.end(),
                                    [this](int load) { return load < streamsPerClock_; });
  if (notFull != loads_.end()) return static_cast<int>(notFull - loads_.begin());
  return static_cast<int>(std::min_element(loads_.begin(), loads_.end()) - loads_.begin());
}

bool MediaEngine::attach(const std::shared_ptr<MediaStream>& stream) {
  std::lock_guard lock(mutex_);
  if (clocks_.empty() || clockOf_.count(stream.get()) != 0) return false;
  const int index = clockForNewStream();
  if (!clocks_[index]->attach(stream)) return false;
  ++loads_[index];
  clockOf_.emplace(stream.get(), index);
  return true;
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
