#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ClockSystemCalls.h"

namespace telephony {

class MediaClock;
class MediaStream;

// The media threads of the process: one MediaClock per core, up to
// kMaxClocks. Streams fill the clocks in order, up to a number per clock
// (streamsPerClock), then join the clock with the fewest streams; a stream
// stays on its clock until it leaves, so all its work runs on one thread and
// no stream is shared between media threads. A clock wakes for each beat
// that has streams, so a light load on a few threads costs less than on
// many, while an idle clock costs nothing.
//
// A clock that fails (its wait or its timer) is dead: it takes no new
// stream, and its streams move to the live clocks, where they go on with
// their sequence and timestamps; when no clock is left, each stream's audio
// ends with a log line. The process's engine (instance()) is created on
// first use and stopped at process exit.
class MediaEngine {
 public:
  // Past this, more threads add switching and contention on the kernel's
  // shared paths more than they add sending capacity.
  static constexpr int kMaxClocks = 8;
  // What one clock takes before the next is used: a fraction of what one
  // media thread has been measured to carry (about 1,000 streams).
  static constexpr int kStreamsPerClock = 500;

  static MediaEngine& instance();
  // The clocks for a machine with this many hardware threads (0: unknown).
  static int clockCountFor(unsigned hardwareThreads);

  // An engine of its own with `clocks` media threads (at least one); the
  // clocks make their system calls through `calls`.
  explicit MediaEngine(int clocks, int streamsPerClock = kStreamsPerClock,
                       const ClockSystemCalls& calls = {});
  // Stops every clock's thread, then lets go of the streams they still held.
  ~MediaEngine();
  MediaEngine(const MediaEngine&) = delete;
  MediaEngine& operator=(const MediaEngine&) = delete;

  // False when no media thread could be set up.
  bool isRunning() const { return !clocks_.empty(); }
  int clockCount() const { return static_cast<int>(clocks_.size()); }
  // The clocks still running (not dead).
  int liveClockCount() const;
  // The streams attached to each clock, in clock order (none on a dead one).
  std::vector<int> clockLoads() const;
  // Streams attached from now on fill each clock up to this many (at least
  // one) before the next is used; one spreads them over every clock.
  void setStreamsPerClock(int streams);

  bool attach(const std::shared_ptr<MediaStream>& stream);
  // After detach() no media thread uses the stream's socket for new work; a
  // tick already under way may still finish with it.
  void detach(const std::shared_ptr<MediaStream>& stream);

  // Since the engine started, over all streams of all clocks: frames sent
  // one or more ticks after their time (after a stall of a media thread),
  // and frames given up because a stream owed more than FrameBacklog allows.
  std::uint64_t lateFrames() const;
  std::uint64_t skippedFrames() const;

 private:
  int clockForNewStream() const;
  bool attachLocked(const std::shared_ptr<MediaStream>& stream);
  void moveStreamsOff(int clock);

  std::vector<std::unique_ptr<MediaClock>> clocks_;

  mutable std::mutex mutex_;
  bool stopping_ = false;
  int streamsPerClock_;
  std::vector<int> loads_;
  std::unordered_map<const MediaStream*, int> clockOf_;  // index into clocks_
};

}  // namespace telephony
