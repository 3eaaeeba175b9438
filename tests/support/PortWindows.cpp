#include "PortWindows.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace testenv {
namespace {

constexpr int kZoneLast = 32767;
constexpr auto kClaimPatience = std::chrono::seconds(120);

// The first port of the kernel's ephemeral range: sockets bound to port 0
// (ours and every other program's) land at or above it.
int ephemeralFirst() {
  QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
  if (!file.open(QIODevice::ReadOnly)) return 32768;
  bool ok = false;
  const int first = file.readAll().simplified().split(' ').value(0).toInt(&ok);
  return ok ? first : 32768;
}

// Binds a socket of the family and type to `port` on the wildcard address and
// closes it again; a dual-stack IPv6 socket meets any IPv4 or IPv6 socket on
// the port, so that one check covers loopback, any-address and IPv6 users.
bool bindsOnAnyAddress(int family, int type, quint16 port) {
  const int fd = ::socket(family, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return family == AF_INET6;  // no IPv6 here: the IPv4 check decides
  bool bound;
  if (family == AF_INET6) {
    const int off = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(port);
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  } else {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ::close(fd);
  return bound;
}

}  // namespace

PortWindows& PortWindows::instance() {
  static PortWindows windows;
  return windows;
}

PortWindows::PortWindows() {
  const int zoneLast = std::min(kZoneLast, ephemeralFirst() - 1);
  windowCount_ = std::max(0, (zoneLast - kZoneFirst + 1) / kWindowSize);
}

PortWindows::~PortWindows() {
  for (const Window& window : windows_) ::close(window.lockFd);
}

bool PortWindows::bindable(int socketType, quint16 port) {
  return bindsOnAnyAddress(AF_INET6, socketType, port) &&
         bindsOnAnyAddress(AF_INET, socketType, port);
}

QString PortWindows::lockFolder() {
  return QDir::tempPath() + QStringLiteral("/ivrtest-ports-%1").arg(::getuid());
}

quint16 PortWindows::take(int count) {
  if (count < 1 || count > kWindowSize)
    throw std::invalid_argument("a run of ports must fit in one window");
  const std::lock_guard<std::mutex> lock(mutex_);
  for (;;) {
    quint16 first = 0;
    for (Window& window : windows_)
      if (takeFrom(window, count, &first)) return first;
    if (!claimWindow()) throw std::runtime_error("no window of test ports came free");
  }
}

// First fit, so that single ports fill the gaps a longer run left; a port
// found held is marked and never tried again by this process.
bool PortWindows::takeFrom(Window& window, int count, quint16* first) {
  for (int start = 0; start + count <= kWindowSize; start += 2) {
    int taken = -1;
    for (int i = start; i < start + count && taken < 0; ++i) {
      const quint16 port = quint16(window.first + i);
      if (window.used[i]) {
        taken = i;
      } else if (!bindable(SOCK_DGRAM, port) || !bindable(SOCK_STREAM, port)) {
        window.used[i] = true;
        taken = i;
      }
    }
    if (taken >= 0) {
      start = taken & ~1;  // the loop's step moves past it
      continue;
    }
    for (int i = start; i < start + count; ++i) window.used[i] = true;
    *first = quint16(window.first + start);
    return true;
  }
  return false;
}

// Tries every window not yet held by this process, from a random one on so
// that processes starting together spread out; waits for a test to end when
// all are held.
bool PortWindows::claimWindow() {
  if (windowCount_ == 0) return false;
  const QString folder = lockFolder();
  if (::mkdir(folder.toLocal8Bit().constData(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot create " + folder.toStdString());
  struct stat info {};
  if (::lstat(folder.toLocal8Bit().constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::getuid())
    throw std::runtime_error(folder.toStdString() + " is not a folder of this user");

  const auto deadline = std::chrono::steady_clock::now() + kClaimPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    const int offset = int(QRandomGenerator::global()->bounded(windowCount_));
    for (int k = 0; k < windowCount_; ++k) {
      const int first = kZoneFirst + ((offset + k) % windowCount_) * kWindowSize;
      bool mine = false;
      for (const Window& window : windows_) mine = mine || window.first == first;
      if (mine) continue;
      const QString path = folder + QStringLiteral("/window-%1.lock").arg(first);
      const int fd =
          ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) continue;
      // Closed on exec: a program the test starts, and any it leaves behind,
      // does not keep the window; what it still binds is found held.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        continue;
      }
      windows_.push_back({first, fd, std::vector<bool>(kWindowSize, false)});
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

}  // namespace testenv
