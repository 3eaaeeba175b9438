/*
 * Starts sipp under timeout at construction, with a scenario path and an error log of its own,
 * calling through the proxy on 127.0.0.1. waitForSuccess serves the event loop until it ends and
 * judges its exit; report reads the log back.
 */
#include "ProxiedCallers.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "CallerScenario.h"
#include "tests/support/TestEnvironment.h"

ProxiedCallers::ProxiedCallers(quint16 proxyPort, const Run& run) {
  errorFile_ =
      QDir(testenv::scratchFolder()).filePath(QStringLiteral("sipp-%1-errors.log").arg(++runs_));
  QStringList arguments = CallerScenario::sippArguments(
      kRunSeconds, QStringLiteral(IVR_SOURCE_DIR "/tests/e2e/") + run.scenario, errorFile_);
  // -m is the total of calls, -l the calls up at once, -d the hold in ms; -r is added only when a
  // rate is given.
  arguments << "-m" << QString::number(run.calls) << "-l" << QString::number(run.atOnce) << "-d"
            << QString::number(run.holdMs);
  if (run.perSecond > 0) arguments << "-r" << QString::number(run.perSecond);
  arguments << QStringLiteral("127.0.0.1:%1").arg(proxyPort);
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start("timeout", arguments);
  process_.waitForStarted();
}

ProxiedCallers::~ProxiedCallers() { testenv::stopTimedProcess(process_); }

bool ProxiedCallers::waitForSuccess() {
  (void)QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; },
                        (kRunSeconds + 10) * 1000);
  // A run still going after the wait, or one ended by a signal, counts as a failure.
  return process_.state() == QProcess::NotRunning &&
         process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

QString ProxiedCallers::report() const {
  QFile errors(errorFile_);
  QString text = QStringLiteral("sipp exit code %1\n").arg(process_.exitCode());
  if (errors.open(QIODevice::ReadOnly)) text += QString::fromUtf8(errors.readAll().right(4000));
  return text;
}
