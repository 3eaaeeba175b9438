#include "MediaClock.h"

#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QDebug>
#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "MediaStream.h"

namespace telephony {

namespace {

constexpr std::uint64_t kTimerKey = 0;
constexpr std::uint64_t kWakeKey = ~std::uint64_t{0};
constexpr int kMaxEvents = 256;
constexpr int kRealtimePriority = 10;
constexpr int kNiceLevel = -10;

bool addToEpoll(int epollFd, int fd, std::uint64_t key) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = key;
  return ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

MediaClock::MediaClock(std::string threadName) : threadName_(std::move(threadName)) {
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  socketsFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epollFd_ < 0 || socketsFd_ < 0 || timerFd_ < 0 || wakeFd_ < 0 ||
      !addToEpoll(epollFd_, timerFd_, kTimerKey) || !addToEpoll(epollFd_, wakeFd_, kWakeKey)) {
    qCritical("Media: cannot set up the media thread's clock (errno %d)", errno);
    return;
  }
  // The clock is tried once here, then left still until a stream comes.
  if (!startClock()) {
    qCritical("Media: cannot start the media clock (errno %d)", errno);
    return;
  }
  stopClock();
  running_ = true;
  thread_ = std::thread([this] { run(); });
  // Named here, so that it bears its name as soon as the clock exists.
  ::pthread_setname_np(thread_.native_handle(), threadName_.c_str());
}

MediaClock::~MediaClock() {
  quit_ = true;
  if (thread_.joinable()) {
    wake();
    thread_.join();
  }
  for (int fd : {epollFd_, socketsFd_, timerFd_, wakeFd_}) {
    if (fd >= 0) ::close(fd);
  }
}

bool MediaClock::attach(const std::shared_ptr<MediaStream>& stream) {
  if (!running_) return false;
  std::lock_guard lock(mutex_);
  const std::uint64_t key = nextKey_++;
  if (!addToEpoll(socketsFd_, stream->socketFd(), key)) return false;
  const int slot = schedule_.quietestSlot();
  schedule_.join(slot);
  // The clock is stopped only while there are no streams; while it beats,
  // the next beat takes the new stream in, without a wake-up of its own.
  const bool clockMayBeStopped = keys_.empty();
  keys_.emplace(stream.get(), Registered{key, slot});
  pending_.push_back(Change{key, slot, stream});
  changed_ = true;
  if (clockMayBeStopped) wake();
  return true;
}

void MediaClock::detach(const std::shared_ptr<MediaStream>& stream) {
  std::lock_guard lock(mutex_);
  const auto found = keys_.find(stream.get());
  if (found == keys_.end()) return;
  ::epoll_ctl(socketsFd_, EPOLL_CTL_DEL, stream->socketFd(), nullptr);
  schedule_.leave(found->second.slot);
  pending_.push_back(Change{found->second.key, found->second.slot, nullptr});
  keys_.erase(found);
  changed_ = true;
}

bool MediaClock::startClock() {
  // A periodic timer on an absolute schedule: a late wake-up reports every
  // expiry missed, so the clock catches up instead of drifting.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  itimerspec schedule{};
  schedule.it_interval.tv_nsec = TickSchedule::kBeatNanoseconds;
  schedule.it_value = now;
  schedule.it_value.tv_nsec += TickSchedule::kBeatNanoseconds;
  if (schedule.it_value.tv_nsec >= 1'000'000'000) {
    schedule.it_value.tv_sec += 1;
    schedule.it_value.tv_nsec -= 1'000'000'000;
  }
  clockRunning_ = ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &schedule, nullptr) == 0;
  return clockRunning_;
}

void MediaClock::stopClock() {
  const itimerspec disarmed{};
  ::timerfd_settime(timerFd_, 0, &disarmed, nullptr);
  clockRunning_ = false;
}

void MediaClock::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
}

void MediaClock::refreshStreams() {
  if (!changed_.exchange(false)) return;
  {
    std::lock_guard lock(mutex_);
    applying_.swap(pending_);
  }
  // Streams dropped here may close their sockets: outside the lock.
  for (Change& change : applying_) applyChange(change);
  applying_.clear();
  // A server without calls does not need a clock beating a thousand times
  // a second.
  if (active_.empty() && clockRunning_) {
    stopClock();
  } else if (!active_.empty() && !clockRunning_ && !startClock()) {
    qCritical("Media: cannot start the media clock (errno %d)", errno);
  }
}

void MediaClock::applyChange(Change& change) {
  if (change.stream) {
    addActive(change.key, change.slot, std::move(change.stream));
  } else {
    removeActive(change.key);
  }
}

void MediaClock::addActive(std::uint64_t key, int slot, std::shared_ptr<MediaStream> stream) {
  std::vector<SlotEntry>& streams = slotStreams_[slot];
  streams.push_back(SlotEntry{stream.get(), key});
  active_.emplace(key, Active{std::move(stream), slot, streams.size() - 1});
}

// The slot's last stream takes the place of the one that leaves.
void MediaClock::removeActive(std::uint64_t key) {
  const auto found = active_.find(key);
  if (found == active_.end()) return;
  std::vector<SlotEntry>& streams = slotStreams_[found->second.slot];
  const std::size_t index = found->second.index;
  if (index + 1 != streams.size()) {
    streams[index] = streams.back();
    active_.find(streams[index].key)->second.index = index;
  }
  streams.pop_back();
  active_.erase(found);
}

void MediaClock::onTimer() {
  std::uint64_t expirations = 0;
  if (::read(timerFd_, &expirations, sizeof(expirations)) != sizeof(expirations)) return;
  if (expirations == 0) return;
  // A stall of hours still ends in a bounded catch-up.
  const std::uint64_t beats = std::min<std::uint64_t>(expirations, 20'000'000);
  std::uint64_t late = 0;
  std::uint64_t skipped = 0;
  schedule_.advance(beats, [&](int slot, int ticks) {
    for (const SlotEntry& entry : slotStreams_[slot]) {
      const FrameBacklog::Step step = entry.stream->tick(ticks);
      late += static_cast<std::uint64_t>(step.late);
      skipped += static_cast<std::uint64_t>(step.skipped);
    }
  });
  if (late > 0) lateFrames_.fetch_add(late, std::memory_order_relaxed);
  if (skipped > 0) skippedFrames_.fetch_add(skipped, std::memory_order_relaxed);
}

void MediaClock::raisePriority() {
  // The clock must beat other work of the machine to stay steady: ask for a
  // modest real-time priority, else a higher nice level; without the right
  // to either, the thread runs as it is.
  sched_param parameters{};
  parameters.sched_priority = kRealtimePriority;
  if (::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &parameters) == 0) return;
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNiceLevel) == 0) return;
  qInfo("Media: the media thread runs at normal priority");
}

void MediaClock::run() {
  raisePriority();
  std::array<epoll_event, 2> events;
  while (!quit_) {
    refreshStreams();
    const int count = ::epoll_wait(epollFd_, events.data(), int(events.size()), -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      qCritical("Media: epoll_wait failed (errno %d)", errno);
      return;
    }
    refreshStreams();
    bool beat = false;
    for (int i = 0; i < count; ++i) {
      if (events[i].data.u64 == kTimerKey) {
        beat = true;
        continue;
      }
      std::uint64_t value = 0;
      [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &value, sizeof(value));
    }
    if (!beat) continue;
    // The sends first, so a burst of packets does not delay them.
    onTimer();
    receiveArrived();
  }
}

void MediaClock::receiveArrived() {
  std::array<epoll_event, kMaxEvents> ready;
  // Every socket with something waiting is read once per beat; a socket
  // still not empty after its share is read again at the next beat.
  const std::size_t rounds = active_.size() / kMaxEvents + 1;
  for (std::size_t round = 0; round < rounds; ++round) {
    const int count = ::epoll_wait(socketsFd_, ready.data(), kMaxEvents, 0);
    for (int i = 0; i < count; ++i) {
      const auto found = active_.find(ready[i].data.u64);
      if (found != active_.end()) found->second.stream->receive();
    }
    if (count < kMaxEvents) return;
  }
}

}  // namespace telephony
