#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "TickSchedule.h"

namespace telephony {

class MediaStream;

// One media thread: a drift-free clock (a periodic CLOCK_MONOTONIC timerfd)
// that ticks each of its streams once per 20 ms, the streams spread over the
// period by a TickSchedule, and epoll on their sockets. Everything done for
// one of its streams (sending, receiving, playout, the recording tap, digit
// detection) runs on this thread. While it has no streams its clock is
// disarmed and the thread sleeps.
//
// The thread wakes for its beat only: what arrived on its streams' sockets
// meanwhile is read after each beat's sends. Woken for every packet, a
// thread of a few hundred calls whose callers all send audio would switch in
// and out thousands of times a second; read once a beat, a packet waits at
// most one beat, as the frames that answer it do.
class MediaClock {
 public:
  // threadName: what profiles and the tests see (at most 15 characters).
  explicit MediaClock(std::string threadName);
  // Stops the thread and lets go of the streams it still held.
  ~MediaClock();
  MediaClock(const MediaClock&) = delete;
  MediaClock& operator=(const MediaClock&) = delete;

  // False when the thread or its clock could not be set up.
  bool isRunning() const { return running_; }

  bool attach(const std::shared_ptr<MediaStream>& stream);
  // After detach() the thread no longer uses the stream's socket for new
  // work; a tick already under way may still finish with it.
  void detach(const std::shared_ptr<MediaStream>& stream);

  // See MediaEngine.
  std::uint64_t lateFrames() const { return lateFrames_.load(std::memory_order_relaxed); }
  std::uint64_t skippedFrames() const { return skippedFrames_.load(std::memory_order_relaxed); }

 private:
  void run();
  static void raisePriority();
  void refreshStreams();
  void onTimer();
  void receiveArrived();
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

  const std::string threadName_;
  int epollFd_ = -1;    // the timer and the wake-up: what the thread sleeps on
  int socketsFd_ = -1;  // the streams' sockets, looked at once a beat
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
