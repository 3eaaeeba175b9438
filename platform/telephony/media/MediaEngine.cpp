#include "MediaEngine.h"

#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QDebug>
#include <array>
#include <cerrno>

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

MediaEngine& MediaEngine::instance() {
  static MediaEngine engine;
  return engine;
}

MediaEngine::MediaEngine() {
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epollFd_ < 0 || timerFd_ < 0 || wakeFd_ < 0 || !addToEpoll(epollFd_, timerFd_, kTimerKey) ||
      !addToEpoll(epollFd_, wakeFd_, kWakeKey)) {
    qCritical("Media: cannot set up the media thread's clock (errno %d)", errno);
    return;
  }
  if (!startClock()) {
    qCritical("Media: cannot start the media clock (errno %d)", errno);
    return;
  }
  running_ = true;
  thread_ = std::thread([this] { run(); });
}

MediaEngine::~MediaEngine() {
  quit_ = true;
  if (thread_.joinable()) {
    wake();
    thread_.join();
  }
  for (int fd : {epollFd_, timerFd_, wakeFd_}) {
    if (fd >= 0) ::close(fd);
  }
}

bool MediaEngine::attach(const std::shared_ptr<MediaStream>& stream) {
  if (!running_) return false;
  std::lock_guard lock(mutex_);
  const std::uint64_t key = nextKey_++;
  if (!addToEpoll(epollFd_, stream->socketFd(), key)) return false;
  const int slot = schedule_.quietestSlot();
  schedule_.join(slot);
  // The clock is stopped only while there are no streams; while it beats,
  // the next beat takes the new stream in, without a wake-up of its own.
  const bool clockMayBeStopped = streams_.empty();
  streams_.emplace(key, Attached{stream, slot});
  keys_.emplace(stream.get(), key);
  changed_ = true;
  if (clockMayBeStopped) wake();
  return true;
}

void MediaEngine::detach(const std::shared_ptr<MediaStream>& stream) {
  std::lock_guard lock(mutex_);
  const auto found = keys_.find(stream.get());
  if (found == keys_.end()) return;
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, stream->socketFd(), nullptr);
  const auto attached = streams_.find(found->second);
  schedule_.leave(attached->second.slot);
  streams_.erase(attached);
  keys_.erase(found);
  changed_ = true;
}

bool MediaEngine::startClock() {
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

void MediaEngine::stopClock() {
  const itimerspec disarmed{};
  ::timerfd_settime(timerFd_, 0, &disarmed, nullptr);
  clockRunning_ = false;
}

void MediaEngine::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
}

void MediaEngine::refreshStreams() {
  if (!changed_.exchange(false)) return;
  StreamMap copy;
  {
    std::lock_guard lock(mutex_);
    copy = streams_;
  }
  // Streams dropped here may close their sockets: outside the lock.
  active_.swap(copy);
  for (auto& streams : slotStreams_) streams.clear();
  for (const auto& entry : active_)
    slotStreams_[entry.second.slot].push_back(entry.second.stream.get());
  // A server without calls does not need a clock beating a thousand times
  // a second.
  if (active_.empty() && clockRunning_) {
    stopClock();
  } else if (!active_.empty() && !clockRunning_ && !startClock()) {
    qCritical("Media: cannot start the media clock (errno %d)", errno);
  }
}

void MediaEngine::onTimer() {
  std::uint64_t expirations = 0;
  if (::read(timerFd_, &expirations, sizeof(expirations)) != sizeof(expirations)) return;
  if (expirations == 0) return;
  // A stall of hours still ends in a bounded catch-up.
  const std::uint64_t beats = std::min<std::uint64_t>(expirations, 20'000'000);
  schedule_.advance(beats, [this](int slot, int ticks) {
    for (MediaStream* stream : slotStreams_[slot]) stream->tick(ticks);
  });
}

void MediaEngine::raisePriority() {
  // The clock must beat other work of the machine to stay steady: ask for a
  // modest real-time priority, else a higher nice level; without the right
  // to either, the thread runs as it is.
  sched_param parameters{};
  parameters.sched_priority = kRealtimePriority;
  if (::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &parameters) == 0) return;
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNiceLevel) == 0) return;
  qInfo("Media: the media thread runs at normal priority");
}

void MediaEngine::run() {
  raisePriority();
  std::array<epoll_event, kMaxEvents> events;
  while (!quit_) {
    refreshStreams();
    const int count = ::epoll_wait(epollFd_, events.data(), kMaxEvents, -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      qCritical("Media: epoll_wait failed (errno %d)", errno);
      return;
    }
    refreshStreams();
    // The clock first, so a burst of packets does not delay the send.
    for (int i = 0; i < count; ++i) {
      if (events[i].data.u64 == kTimerKey) onTimer();
    }
    for (int i = 0; i < count; ++i) {
      const std::uint64_t key = events[i].data.u64;
      if (key == kTimerKey) continue;
      if (key == kWakeKey) {
        std::uint64_t value = 0;
        [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &value, sizeof(value));
        continue;
      }
      const auto found = active_.find(key);
      if (found != active_.end()) found->second.stream->receive();
    }
  }
}

}  // namespace telephony
