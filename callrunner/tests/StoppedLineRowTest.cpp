// A call whose caller hung up while its step still waited for something
// that does not need the caller (its scripts being read, an e-mail on its
// way) has ended: when the line is stopped before that wait is over, the
// call still gets its call-log row.
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "platform/mail/tests/FakeSendmail.h"
#include "tests/e2e/CallServerFixture.h"
#include "tests/e2e/CallerScenario.h"

namespace {

using Ending = CallerScenario::Ending;

const QString kEnd = "[End Call]\nType=0\nisTextMsg=True\nTextToPlay=";

class StoppedLineRow : public CallServerFixture {
 protected:
  // Calls line 0, hangs up at once, and stops the line while `stillWaiting`
  // holds; returns the rows written once the line has stopped.
  QList<QStringList> callHangUpAndStop(const std::function<bool()>& stillWaiting) {
    CallerScenario caller("5550123", {}, Ending::CallerHangsUp);
    caller.start(lines_[0].sipPort);
    EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([this] { return logLines().contains("Answering Call "); }, 10000));
    EXPECT_TRUE(stillWaiting()) << "the wait ended before the line was stopped";
    EXPECT_TRUE(callLogRows().isEmpty());
    QSignalSpy released(lines_[0].proxy, &remote::RemoteLine::released);
    lines_[0].proxy->release();
    EXPECT_TRUE(released.wait(10000));
    EXPECT_TRUE(waitForRows(1, 10000)) << logLines().join("\n").toStdString();
    return callLogRows();
  }
};

TEST_F(StoppedLineRow, WhileTheCallWaitsForItsScripts) {
  // Thousands of linked files that do not exist take seconds to look for.
  QString links = "[LinkScript]\nType=98";
  for (int i = 0; i < 30000; ++i) links += QStringLiteral("\nAddScript=missing/m%1.qvs").arg(i);
  links += "\nAddScript=missing/last-of-the-links.qvs";
  const QString script =
      writeScript("Slow.qvs", {"[Connected]\nType=1\nNextModule=[End Call]", kEnd, links});
  startServer(1);
  startLine(0, script);
  const QList<QStringList> rows = callHangUpAndStop(
      [this] { return logLines().filter("last-of-the-links").isEmpty(); });
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0], "5550123");
  EXPECT_EQ(rows[0][4], script);
  EXPECT_TRUE(logLines().contains("Save Call Info"));
}

TEST_F(StoppedLineRow, WhileTheCallWaitsForItsMail) {
  QTcpServer silentServer;
  ASSERT_TRUE(silentServer.listen(QHostAddress::LocalHost));
  FakeSendmail sendmail(/*exitCode*/ 1);
  {
    QSettings ini(QDir(appFolder_).filePath("Mail.ini"), QSettings::IniFormat);
    ini.setValue("Smtp/Relay", QStringLiteral("127.0.0.1:%1").arg(silentServer.serverPort()));
    ini.setValue("Sendmail/Program", sendmail.program());
  }
  const QString script = writeScript(
      "Mail.qvs", {"[Connected]\nType=1\nNextModule=[Mail]",
                   "[Mail]\nType=9\nSendTo=office@example.com\nMailFrom=ivr@example.com\n"
                   "Subject=Called\nMessage=Please Call Back\nAttachment=\n"
                   "OnSuccess=[End Call]\nOnFail=[End Call]",
                   kEnd});
  startServer(1);
  startLine(0, script);
  const QList<QStringList> rows = callHangUpAndStop([&silentServer] {
    return silentServer.hasPendingConnections() || silentServer.waitForNewConnection(10000);
  });
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0], "5550123");
  EXPECT_EQ(rows[0][2], "[Connected]  [Mail]");
}

}  // namespace
