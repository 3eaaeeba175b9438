#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A sipp caller written for one test: INVITE, then a list of steps, then
// either the caller's BYE or waiting for the server's. Steps:
//   "pause:500"          wait 500 ms
//   "key:1", "key:#"     send an RFC 2833 key (and wait 250 ms)
//   "audio:/path.ulaw"   start streaming a raw 8 kHz mu-law file as RTP
//   "transfer:201"       take a REFER to extension 201, answer 202 and report
//                        the transfer's success in a NOTIFY
// The offer names sipp's own media port, or answerPort when one is given
// (where the test's own RTP receiver listens). CallerVanishes ends the run
// after the steps without a BYE, as a phone that went away: its SIP port is
// then closed too. It runs on ports of its own under `timeout`.
class CallerScenario {
 public:
  enum class Ending { CallerHangsUp, ServerHangsUp, CallerVanishes };

  CallerScenario(const QString& callerNumber, const QStringList& steps, Ending ending,
                 quint16 answerPort = 0);
  ~CallerScenario();

  void start(quint16 targetPort);
  // Serves the event loop until sipp ends; true when its call succeeded.
  bool waitForSuccess(int timeoutMs = 40000);
  QString report() const;

  static QString scenarioText(const QString& callerNumber, const QStringList& steps, Ending ending,
                              quint16 answerPort = 0);

  // The arguments for `timeout` that run sipp on scenarioFile, on loopback
  // ports of its own taken free now, logging its errors to errorFile; the
  // caller appends its run's options and then the target.
  static QStringList sippArguments(int runSeconds, const QString& scenarioFile,
                                   const QString& errorFile);

 private:
  // Ports are taken free just before sipp binds them; another program may
  // bind one in between. sipp then ends at once, and starts again on others.
  static constexpr int kMaxBindRetries = 3;

  void launch();
  bool failedToBind() const;

  QString file_;
  QString errorFile_;
  QProcess process_;
  quint16 targetPort_ = 0;
  int bindRetries_ = 0;
};
