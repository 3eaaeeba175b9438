#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ClockSystemCalls.h"
#include "TickSchedule.h"

namespace telephony {

class MediaStream;

// One media thread: a drift-free clock that ticks each of its streams once
// per 20 ms, the streams placed in the period by a TickSchedule, and epoll on
// their sockets. Everything done for one of its streams (sending, receiving,
// playout, the recording tap, digit detection) runs on this thread.
//
// The thread wakes only when a frame is due: its timer (a CLOCK_MONOTONIC
// timerfd) is set for the next beat whose slot holds streams, on an absolute
// schedule, so a late wake-up finds every beat it missed and the clock
// catches up instead of drifting. While it has no streams its timer is
// disarmed and the thread sleeps.
//
// What arrives on its streams' sockets is read after each beat's sends, and
// between beats as soon as it comes, but at most once per read pause: a
// caller's key waits no longer than that to be read (a quiet thread reads it
// at once), while a thread of a few hundred calls whose callers all send
// audio is not woken for every packet.
//
// A clock whose wait or timer fails is dead: it takes no new stream, and
// onStopped takes its streams (the engine moves them to a live clock).
class MediaClock {
 public:
  // After a read that found packets, the sockets wait this long before the
  // next packet wakes the thread again.
  static constexpr long kReadPauseNanoseconds = 4'000'000;
  // Streams fill a slot up to this many before the next slot is used (see
  // TickSchedule): a slot's sends take a few hundred microseconds at most.
  static constexpr int kStreamsPerSlot = 50;

  // threadName: what profiles and the tests see (at most 15 characters).
  // onStopped: called on the media thread when the clock has failed; it may
  // take the clock's streams with releaseStreams().
  MediaClock(std::string threadName, std::function<void()> onStopped,
             ClockSystemCalls calls = {});
  // Stops the thread and lets go of the streams it still held.
  ~MediaClock();
  MediaClock(const MediaClock&) = delete;
  MediaClock& operator=(const MediaClock&) = delete;

  // False when the thread or its clock could not be set up, or failed since.
  bool isRunning() const { return running_ && !dead_.load(std::memory_order_acquire); }

  // False when the clock is not running or the socket cannot be watched.
  bool attach(const std::shared_ptr<MediaStream>& stream);
  // After detach() the thread no longer uses the stream's socket for new
  // work; a tick already under way may still finish with it.
  void detach(const std::shared_ptr<MediaStream>& stream);

  // From onStopped only: the dead clock's streams, which it lets go of.
  std::vector<std::shared_ptr<MediaStream>> releaseStreams();

  // See MediaEngine.
  std::uint64_t lateFrames() const { return lateFrames_.load(std::memory_order_relaxed); }
  std::uint64_t skippedFrames() const { return skippedFrames_.load(std::memory_order_relaxed); }

 private:
  void run();
  static void raisePriority();
  void refreshStreams();
  bool takeEvents(const epoll_event* events, int count);
  bool sendDueFrames();
  std::size_t receiveArrived();
  void afterReading(std::size_t socketsRead);
  bool setTimer();
  void wake();
  void fail(const char* what);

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
  const std::function<void()> onStopped_;
  const ClockSystemCalls calls_;
  int epollFd_ = -1;    // the timer, the wake-up and the sockets: what the thread sleeps on
  int socketsFd_ = -1;  // the streams' sockets
  int timerFd_ = -1;
  int wakeFd_ = -1;
  bool running_ = false;
  std::atomic<bool> dead_{false};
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

  // Media thread only. Changed between beats only, never while a beat walks
  // the slots.
  std::vector<Change> applying_;
  std::unordered_map<std::uint64_t, Active> active_;
  std::array<std::vector<SlotEntry>, TickSchedule::kSlots> slotStreams_;
  // Where beat 0 of the schedule lies (CLOCK_MONOTONIC, nanoseconds); set
  // when the first stream comes, so that its first beat is a beat away.
  std::int64_t origin_ = 0;
  bool beating_ = false;
  // When the sockets are watched again after a read (0: they are watched).
  std::int64_t readResumesAt_ = 0;
  bool watchingSockets_ = true;
  std::int64_t timerSetFor_ = 0;  // 0: disarmed

  std::thread thread_;
};

}  // namespace telephony
