#pragma once

#include <QtGlobal>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "TickSchedule.h"

namespace telephony {

class MediaStream;

// The one media thread of the process: a drift-free clock (a periodic
// CLOCK_MONOTONIC timerfd) that ticks every attached stream once per 20 ms,
// the streams spread over the period by a TickSchedule, and epoll on their
// sockets. Created on first use, stopped at process exit.
class MediaEngine {
 public:
  static MediaEngine& instance();
  ~MediaEngine();
  MediaEngine(const MediaEngine&) = delete;
  MediaEngine& operator=(const MediaEngine&) = delete;

  // False when the thread or its clock could not be set up.
  bool isRunning() const { return running_; }

  bool attach(const std::shared_ptr<MediaStream>& stream);
  // After detach() the media thread no longer uses the stream's socket for
  // new work; a tick already under way may still finish with it.
  void detach(const std::shared_ptr<MediaStream>& stream);

  // Since the process started, over all streams: frames sent one or more
  // ticks after their time (after a stall of the media thread), and frames
  // given up because a stream owed more than FrameBacklog allows.
  std::uint64_t lateFrames() const { return lateFrames_.load(std::memory_order_relaxed); }
  std::uint64_t skippedFrames() const { return skippedFrames_.load(std::memory_order_relaxed); }

 private:
  MediaEngine();
  void run();
  static void raisePriority();
  void refreshStreams();
  void onTimer();
  bool startClock();
  void stopClock();
  void wake();

  // A stream that joins (with its stream) or leaves (without), handed from
  // the owners' threads to the media thread.
  struct Change {
    std::uint64_t key = 0;
    int slot = 0;
    std::shared_ptr<MediaStream> stream;
  };
  struct Registered {
    std::uint64_t key = 0;
    int slot = 0;
  };
  struct Active {
    std::shared_ptr<MediaStream> stream;
    int slot = 0;
    std::size_t index = 0;  // in slotStreams_[slot]
  };
  struct SlotEntry {
    MediaStream* stream = nullptr;
    std::uint64_t key = 0;
  };

  void applyChange(Change& change);
  void addActive(std::uint64_t key, int slot, std::shared_ptr<MediaStream> stream);
  void removeActive(std::uint64_t key);

  int epollFd_ = -1;
  int timerFd_ = -1;
  int wakeFd_ = -1;
  bool running_ = false;
  std::atomic<bool> quit_{false};

  std::mutex mutex_;
  std::unordered_map<const MediaStream*, Registered> keys_;
  // Joins and leaves since the media thread last looked, in order: it applies
  // each one to its own table, so a call that starts or ends costs the same
  // however many others run.
  std::vector<Change> pending_;
  std::uint64_t nextKey_ = 1;
  std::atomic<bool> changed_{false};
  // Slot loads under mutex_; the beat count on the media thread only.
  TickSchedule schedule_;

  std::atomic<std::uint64_t> lateFrames_{0};
  std::atomic<std::uint64_t> skippedFrames_{0};

  // Media thread only (and the constructor). Changed between beats only,
  // never while a beat walks the slots.
  bool clockRunning_ = false;
  std::vector<Change> applying_;
  std::unordered_map<std::uint64_t, Active> active_;
  std::array<std::vector<SlotEntry>, TickSchedule::kSlots> slotStreams_;

  std::thread thread_;
};

}  // namespace telephony
