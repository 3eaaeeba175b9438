#pragma once

#include <QProcess>
#include <QString>

// One sipp caller run against the line under test for scenarios that last
// longer than SippProcess allows (session timers run for a minute and
// more): the same ports of its own and the same foreground run under
// `timeout`, with a longer bound.
class SippLongRun {
 public:
  SippLongRun(const QString& scenario, int boundSeconds);
  ~SippLongRun();

  // Starts sipp; target 0 runs it as a server (it waits for requests).
  void start(quint16 targetPort = 0);
  // Waits until sipp has bound its SIP port (for sipp as a server).
  bool waitUntilListening(int timeoutMs = 10000);
  quint16 sipPort() const { return sipPort_; }
  // Waits, serving the event loop, until sipp ends; true when it ended and
  // its call succeeded.
  bool waitForSuccess(int timeoutMs);
  QString report() const;

 private:
  QString scenario_;
  QString errorFile_;
  int boundSeconds_;
  quint16 sipPort_;
  quint16 mediaPort_;
  quint16 controlPort_;
  QProcess process_;
};
