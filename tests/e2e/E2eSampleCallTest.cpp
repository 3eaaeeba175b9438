// The README's test call: sipp plays the kept caller scenario against a line
// that runs the sample script, and the call goes through the whole script.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include "CallServerFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

class E2eSampleCall : public CallServerFixture {};

TEST_F(E2eSampleCall, TheKeptCallerScenarioRunsTheSampleScriptToItsEnd) {
  const QString sample = appFolder_ + "/Sample.qvs";
  // The script is copied from the source tree into the line's folder, so the test runs the
  // repository's sample unchanged.
  ASSERT_TRUE(QFile::copy(QStringLiteral(IVR_SOURCE_DIR) + "/data/Scripts/Sample.qvs", sample));
  startServer(1);
  startLine(0, sample);

  const QString errors = testenv::scratchFolder() + "/sample-call-errors.log";
  QProcess sipp;
  sipp.setProcessChannelMode(QProcess::MergedChannels);
  // timeout caps sipp at 60 s; -m 1 places one call, and each SIP, media and control port is a
  // free local port.
  sipp.start("timeout",
             {"60", "sipp", "-sf", QStringLiteral(IVR_SOURCE_DIR) + "/tests/e2e/SampleCall.xml",
              "-i", "127.0.0.1", "-mi", "127.0.0.1", "-p", QString::number(testenv::freeUdpPort()),
              "-mp", QString::number(testenv::freeUdpPortBlock(4)), "-cp",
              QString::number(testenv::freeUdpPort()), "-m", "1", "-nostdin", "-trace_err",
              "-error_file", errors, QStringLiteral("127.0.0.1:%1").arg(lines_[0].sipPort)});
  ASSERT_TRUE(sipp.waitForStarted());
  // The guard stops sipp even when a later assertion returns early.
  const auto stopSipp = qScopeGuard([&] { testenv::stopTimedProcess(sipp); });
  // 65 s is longer than timeout's 60 s, so sipp is ended by timeout before this wait fails.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sipp.state() == QProcess::NotRunning; }, 65000));
  QFile errorLog(errors);
  // Only the error log's last 4000 bytes are shown, or nothing if sipp wrote no log.
  const QString report =
      errorLog.open(QIODevice::ReadOnly) ? QString::fromUtf8(errorLog.readAll().right(4000)) : "";
  ASSERT_EQ(sipp.exitCode(), 0) << report.toStdString();

  ASSERT_TRUE(waitForRows(1));
  // The third column of the call-log row holds the path the call took through the script's
  // modules.
  const QString flowPath = callLogRows().first()[2];
  EXPECT_TRUE(flowPath.contains("[Menu] : Selected : 1  [Account] : 1234  [Thanks]"))
      << flowPath.toStdString();
  EXPECT_TRUE(flowPath.endsWith("[End Call]")) << flowPath.toStdString();
}

}  // namespace
