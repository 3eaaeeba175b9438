#include "SippLongRun.h"

#include <QFile>
#include <QTest>
#include <QUdpSocket>

#include "SippProcess.h"
#include "tests/support/TestEnvironment.h"

SippLongRun::SippLongRun(const QString& scenario, int boundSeconds)
    : scenario_(SippProcess::scenarioPath(scenario)),
      boundSeconds_(boundSeconds),
      sipPort_(testenv::freeUdpPort()),
      mediaPort_(testenv::freeUdpPortBlock(4)),
      controlPort_(testenv::freeUdpPort()) {
  errorFile_ = testenv::scratchFolder() + QStringLiteral("/sipp-%1-errors.log").arg(sipPort_);
  process_.setProcessChannelMode(QProcess::MergedChannels);
}

SippLongRun::~SippLongRun() { testenv::stopTimedProcess(process_); }

void SippLongRun::start(quint16 targetPort) {
  QStringList arguments = {
      QString::number(boundSeconds_), "sipp", "-sf", scenario_, "-i", "127.0.0.1", "-mi",
      "127.0.0.1", "-p", QString::number(sipPort_), "-mp", QString::number(mediaPort_), "-cp",
      QString::number(controlPort_), "-m", "1", "-nostdin", "-trace_err", "-error_file",
      errorFile_};
  if (targetPort != 0) arguments << QStringLiteral("127.0.0.1:%1").arg(targetPort);
  process_.start(QStringLiteral("timeout"), arguments);
  process_.waitForStarted();
}

bool SippLongRun::waitUntilListening(int timeoutMs) {
  const auto running = [this] { return process_.state() != QProcess::NotRunning; };
  return QTest::qWaitFor(
             [&] {
               QUdpSocket probe;
               return !running() || !probe.bind(QHostAddress::LocalHost, sipPort_);
             },
             timeoutMs) &&
         running();
}

bool SippLongRun::waitForSuccess(int timeoutMs) {
  (void)QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
  return process_.state() == QProcess::NotRunning &&
         process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

QString SippLongRun::report() const {
  QFile errors(errorFile_);
  QString text = QStringLiteral("sipp exit code %1\n").arg(process_.exitCode());
  if (errors.open(QIODevice::ReadOnly)) text += QString::fromUtf8(errors.readAll().right(4000));
  return text;
}
