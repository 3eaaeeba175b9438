#pragma once

#include <QString>
#include <QtGlobal>
#include <mutex>
#include <vector>

namespace testenv {

// The ports a test process gives to itself and to the programs it starts.
// The ports below the kernel's ephemeral range (where no socket bound to port
// 0 lands) are cut into windows; a process claims a window by locking a file
// named after it, a lock the kernel keeps until the process ends, so tests
// running in parallel never choose the same port. Inside its windows a
// process hands each port out once, and only when nothing holds it now
// (another program of the machine may hold any port, for UDP or TCP).
class PortWindows {
 public:
  // Windows start at kZoneFirst and follow one another up to the ephemeral
  // range (or 32767); below lie the default RTP range of a line and the
  // machine's own services.
  static constexpr int kZoneFirst = 20000;
  static constexpr int kWindowSize = 256;

  // The one set of windows of this process.
  static PortWindows& instance();

  // The first of `count` consecutive ports (the first one even) that no
  // socket holds for UDP or TCP on any address. Claims one more window when
  // those held have no such run left; throws std::runtime_error when no
  // window comes free within two minutes.
  quint16 take(int count);

  // Whether a socket of this type could bind `port` on every address now.
  static bool bindable(int socketType, quint16 port);

  // The folder of the windows' lock files (one per user).
  static QString lockFolder();

 private:
  struct Window {
    int first = 0;
    int lockFd = -1;
    std::vector<bool> used;  // handed out, or held by someone else when last tried
  };

  PortWindows();
  ~PortWindows();
  PortWindows(const PortWindows&) = delete;
  PortWindows& operator=(const PortWindows&) = delete;

  bool takeFrom(Window& window, int count, quint16* first);
  bool claimWindow();

  std::mutex mutex_;
  int windowCount_ = 0;
  std::vector<Window> windows_;
};

}  // namespace testenv
