#pragma once

#include <QtGlobal>
#include <array>
#include <atomic>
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

 private:
  MediaEngine();
  void run();
  static void raisePriority();
  void refreshStreams();
  void onTimer();
  bool startClock();
  void stopClock();
  void wake();

  struct Attached {
    std::shared_ptr<MediaStream> stream;
    int slot = 0;
  };
  using StreamMap = std::unordered_map<std::uint64_t, Attached>;

  int epollFd_ = -1;
  int timerFd_ = -1;
  int wakeFd_ = -1;
  bool running_ = false;
  std::atomic<bool> quit_{false};

  std::mutex mutex_;
  StreamMap streams_;
  std::unordered_map<const MediaStream*, std::uint64_t> keys_;
  std::uint64_t nextKey_ = 1;
  std::atomic<bool> changed_{false};
  // Slot loads under mutex_; the beat count on the media thread only.
  TickSchedule schedule_;

  // Media thread only (and the constructor).
  bool clockRunning_ = false;
  StreamMap active_;
  std::array<std::vector<MediaStream*>, TickSchedule::kSlots> slotStreams_;

  std::thread thread_;
};

}  // namespace telephony
