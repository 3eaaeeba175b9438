#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of sipp against (or, without a target, as a server for) the line
// under test, on ports of the test's own so that tests can run in parallel.
// It runs in the foreground under `timeout`, so a stuck run always ends. A
// run that could not bind a port (another program took it after it was
// chosen) starts again on other ports.
class SippProcess {
 public:
  // scenario: a file name in the scenarios folder, or an absolute path;
  // boundSeconds: how long the run may last before `timeout` ends it.
  explicit SippProcess(const QString& scenario, int boundSeconds = 30);
  ~SippProcess();

  // sipp's SIP port; for sipp as a server, read it after waitUntilListening().
  quint16 sipPort() const { return sipPort_; }
  void addArguments(const QStringList& arguments) { extra_ += arguments; }

  // Starts sipp; target 0 runs it as a server (it waits for requests).
  void start(quint16 targetPort = 0);
  // Waits until sipp has bound its SIP port (for sipp as a server), on
  // other ports when it could not bind those it had.
  bool waitUntilListening(int timeoutMs = 10000);
  // Waits, serving the event loop, until sipp ends; true when it ended and
  // every call of its scenario succeeded.
  bool waitForSuccess(int timeoutMs = 30000);
  bool isRunning() const { return process_.state() != QProcess::NotRunning; }
  // sipp's output and error log, for failure messages.
  QString report() const;

  static QString scenarioPath(const QString& name);
  // A scenario made from a template of the scenarios folder ("x.xml.in")
  // with each placeholder replaced, written to the scratch folder as
  // "x.xml"; its path.
  static QString filledScenario(const QString& templateName,
                                const QList<QPair<QString, QString>>& replacements);

 private:
  static constexpr int kMaxBindRetries = 3;

  void choosePorts();
  void launch();
  bool failedToBind() const;

  QString scenario_;
  QString errorFile_;
  int boundSeconds_;
  quint16 sipPort_;
  quint16 mediaPort_;
  quint16 controlPort_;
  QStringList extra_;
  quint16 targetPort_ = 0;
  int bindRetries_ = 0;
  QProcess process_;
};
