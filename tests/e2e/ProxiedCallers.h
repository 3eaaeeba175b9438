#pragma once

#include <QProcess>
#include <QString>

// sipp placing calls through a SIP proxy on one of the proxied-call caller
// scenarios kept beside this file, on ports of its own, and ended whatever
// way the test ends.
class ProxiedCallers {
 public:
  struct Run {
    // The scenario file, in tests/e2e.
    QString scenario = QStringLiteral("ProxiedCall.xml");
    int calls = 1;
    // Calls up at once.
    int atOnce = 1;
    // New calls a second; 0 for sipp's own rate (10).
    int perSecond = 0;
    // How long a caller that hangs up itself holds the call, after the answer.
    int holdMs = 300;
  };

  ProxiedCallers(quint16 proxyPort, const Run& run);
  ~ProxiedCallers();
  ProxiedCallers(const ProxiedCallers&) = delete;
  ProxiedCallers& operator=(const ProxiedCallers&) = delete;

  // Serves the event loop until sipp ends; true when every call went as its
  // scenario says.
  bool waitForSuccess();
  // sipp's exit code and the end of its error log, for failure messages.
  QString report() const;

 private:
  // sipp is given this long, enough for a loaded machine; waitForSuccess a
  // little longer.
  static constexpr int kRunSeconds = 100;

  static inline int runs_ = 0;
  QString errorFile_;
  QProcess process_;
};
