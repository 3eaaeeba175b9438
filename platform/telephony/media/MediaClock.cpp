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
constexpr std::uint64_t kSocketsKey = 1;
constexpr std::uint64_t kWakeKey = ~std::uint64_t{0};
constexpr int kMaxEvents = 256;
constexpr int kRealtimePriority = 10;
constexpr int kNiceLevel = -10;
constexpr std::int64_t kBeat = TickSchedule::kBeatNanoseconds;
constexpr std::int64_t kSecond = 1'000'000'000;
// A stall of hours still ends in a bounded catch-up.
constexpr std::uint64_t kMaxBeatsAtOnce = 20'000'000;

bool addToEpoll(int epollFd, int fd, std::uint64_t key, std::uint32_t flags = 0) {
  epoll_event event{};
  event.events = EPOLLIN | flags;
  event.data.u64 = key;
  return ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) == 0;
}

std::int64_t monotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kSecond + now.tv_nsec;
}

itimerspec timerAt(std::int64_t nanoseconds) {
  itimerspec value{};
  value.it_value.tv_sec = nanoseconds / kSecond;
  value.it_value.tv_nsec = nanoseconds % kSecond;
  return value;
}

}  // namespace

MediaClock::MediaClock(std::string threadName, std::function<void()> onStopped,
                       ClockSystemCalls calls)
    : threadName_(std::move(threadName)),
      onStopped_(std::move(onStopped)),
      calls_(std::move(calls)) {
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  socketsFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epollFd_ < 0 || socketsFd_ < 0 || timerFd_ < 0 || wakeFd_ < 0 ||
      !addToEpoll(epollFd_, timerFd_, kTimerKey) || !addToEpoll(epollFd_, wakeFd_, kWakeKey) ||
      !addToEpoll(epollFd_, socketsFd_, kSocketsKey, EPOLLONESHOT)) {
    qCritical("Media: cannot set up the media thread's clock (errno %d)", errno);
    return;
  }
  // The timer is tried once here, then left still until a stream comes.
  const itimerspec soon = timerAt(monotonicNow() + kSecond);
  const itimerspec disarmed{};
  if (calls_.setTimer(timerFd_, TFD_TIMER_ABSTIME, &soon, nullptr) != 0 ||
      calls_.setTimer(timerFd_, 0, &disarmed, nullptr) != 0) {
    qCritical("Media: cannot start the media clock (errno %d)", errno);
    return;
  }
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
  std::lock_guard lock(mutex_);
  if (!isRunning()) return false;
  const std::uint64_t key = nextKey_++;
  if (!addToEpoll(socketsFd_, stream->socketFd(), key)) return false;
  const int slot = schedule_.slotToJoin(kStreamsPerSlot);
  // The thread sets its timer for the slots that hold streams: a stream in
  // a slot of its own needs the timer set anew. Else the next beat of its
  // slot takes it in, without a wake-up of its own.
  const bool newBeat = schedule_.streamsIn(slot) == 0;
  schedule_.join(slot);
  keys_.emplace(stream.get(), Registered{key, slot});
  pending_.push_back(Change{key, slot, stream});
  changed_ = true;
  if (newBeat) wake();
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
  // A server without calls does not need a clock. The first stream's first
  // beat is a beat away, in the slot the schedule stands at.
  if (active_.empty()) {
    beating_ = false;
  } else if (!beating_) {
    beating_ = true;
    origin_ = monotonicNow() - static_cast<std::int64_t>(schedule_.beats()) * kBeat;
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

// The next wake-up: the next beat of a slot that holds streams, or the end
// of a pause in reading, whichever comes first.
bool MediaClock::setTimer() {
  std::int64_t at = readResumesAt_;
  if (beating_) {
    const int ahead =
        schedule_.beatsUntilNext([this](int slot) { return !slotStreams_[slot].empty(); });
    const std::int64_t beat =
        origin_ + static_cast<std::int64_t>(schedule_.beats() + ahead) * kBeat;
    if (ahead > 0 && (at == 0 || beat < at)) at = beat;
  }
  if (at == timerSetFor_) return true;
  const itimerspec value = timerAt(at);  // all zero: disarmed
  if (calls_.setTimer(timerFd_, at == 0 ? 0 : TFD_TIMER_ABSTIME, &value, nullptr) != 0)
    return false;
  timerSetFor_ = at;
  return true;
}

// Each slot whose beat has come is ticked as often as it came due, by the
// time itself rather than by the timer's count, since the timer is set only
// for the beats that have streams.
bool MediaClock::sendDueFrames() {
  if (!beating_) return false;
  const std::int64_t due = (monotonicNow() - origin_) / kBeat;
  const auto done = static_cast<std::int64_t>(schedule_.beats());
  if (due <= done) return false;
  std::uint64_t beats = static_cast<std::uint64_t>(due - done);
  if (beats > kMaxBeatsAtOnce) {
    origin_ += static_cast<std::int64_t>(beats - kMaxBeatsAtOnce) * kBeat;
    beats = kMaxBeatsAtOnce;
  }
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
  return true;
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
  std::array<epoll_event, 3> events;
  while (!quit_) {
    refreshStreams();
    if (!setTimer()) return fail("cannot set the media clock's timer");
    const int count = calls_.wait(epollFd_, events.data(), int(events.size()), -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      return fail("epoll_wait failed");
    }
    const bool arrived = takeEvents(events.data(), count);
    refreshStreams();
    // The sends first, so a burst of packets does not delay them.
    const bool beat = sendDueFrames();
    const bool pauseOver = readResumesAt_ != 0 && monotonicNow() >= readResumesAt_;
    if (beat || arrived || pauseOver) afterReading(receiveArrived());
  }
}

// Empties the timer and the wake-up; true when the sockets have something.
bool MediaClock::takeEvents(const epoll_event* events, int count) {
  bool arrived = false;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t key = events[i].data.u64;
    if (key == kSocketsKey) {
      arrived = true;
      watchingSockets_ = false;  // one-shot: off until watched again
      continue;
    }
    if (key == kTimerKey) timerSetFor_ = 0;
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t read =
        ::read(key == kTimerKey ? timerFd_ : wakeFd_, &value, sizeof(value));
  }
  return arrived;
}

std::size_t MediaClock::receiveArrived() {
  std::array<epoll_event, kMaxEvents> ready;
  std::size_t read = 0;
  // Every socket with something waiting is read once; a socket still not
  // empty after its share is read again the next time.
  const std::size_t rounds = active_.size() / kMaxEvents + 1;
  for (std::size_t round = 0; round < rounds; ++round) {
    const int count = ::epoll_wait(socketsFd_, ready.data(), kMaxEvents, 0);
    for (int i = 0; i < count; ++i) {
      const auto found = active_.find(ready[i].data.u64);
      if (found != active_.end()) found->second.stream->receive();
    }
    read += static_cast<std::size_t>(std::max(count, 0));
    if (count < kMaxEvents) break;
  }
  return read;
}

// After a read that found packets the sockets are left alone for a pause
// (the timer ends it with a read of its own); after one that found none
// they are watched again, so the next packet is read as it comes.
void MediaClock::afterReading(std::size_t socketsRead) {
  if (socketsRead > 0) {
    readResumesAt_ = monotonicNow() + kReadPauseNanoseconds;
    return;
  }
  readResumesAt_ = 0;
  if (watchingSockets_) return;
  epoll_event event{};
  event.events = EPOLLIN | EPOLLONESHOT;
  event.data.u64 = kSocketsKey;
  watchingSockets_ = ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, socketsFd_, &event) == 0;
}

void MediaClock::fail(const char* what) {
  const int error = errno;
  {
    std::lock_guard lock(mutex_);
    dead_.store(true, std::memory_order_release);
  }
  qCritical("Media: %s (errno %d): the media thread \"%s\" stops, its calls go to the others",
            what, error, threadName_.c_str());
  const itimerspec disarmed{};
  ::timerfd_settime(timerFd_, 0, &disarmed, nullptr);
  onStopped_();
}

// Taken off the dead clock's tables and its sockets' epoll. A stream that
// left before is not among them.
std::vector<std::shared_ptr<MediaStream>> MediaClock::releaseStreams() {
  {
    std::lock_guard lock(mutex_);
    applying_.swap(pending_);
    for (const auto& [stream, registered] : keys_) schedule_.leave(registered.slot);
    keys_.clear();
  }
  for (Change& change : applying_) applyChange(change);
  applying_.clear();
  std::vector<std::shared_ptr<MediaStream>> streams;
  for (auto& [key, active] : active_) {
    ::epoll_ctl(socketsFd_, EPOLL_CTL_DEL, active.stream->socketFd(), nullptr);
    streams.push_back(std::move(active.stream));
  }
  active_.clear();
  for (auto& slot : slotStreams_) slot.clear();
  beating_ = false;
  return streams;
}

}  // namespace telephony
