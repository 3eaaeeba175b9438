#pragma once

#include <sys/epoll.h>
#include <sys/timerfd.h>

#include <functional>

namespace telephony {

// The two system calls a media clock's thread lives by: the wait for its
// timer, its wake-up and its sockets, and the setting of its timer. They are
// the kernel's own by default; a test hands in ones that fail, to see what
// becomes of a clock that can no longer wait or be set, and of its streams.
struct ClockSystemCalls {
  std::function<int(int epollFd, epoll_event* events, int maxEvents, int timeoutMs)> wait =
      ::epoll_wait;
  std::function<int(int timerFd, int flags, const itimerspec* value, itimerspec* old)> setTimer =
      ::timerfd_settime;
};

}  // namespace telephony
