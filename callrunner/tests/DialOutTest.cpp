// A line of the call server places a call to a real callee (sipp as a
// server): when the callee answers, the line's script runs on the call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "callrunner/calllog/CallLogQueue.h"
#include "callrunner/clsTapi.h"
#include "platform/telephony/LineConfig.h"
#include "platform/telephony/tests/SippProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

class CallrunnerDialOut : public testing::Test {
 protected:
  void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  // One line on a free port, with a script that ends the call at once.
  std::unique_ptr<clsTapi> startLine() {
    const QString app = testenv::appFolder();
    const quint16 rtpFirst = testenv::freeUdpPortBlock(16);
    writeFile(telephony::LineConfig::filePath(app),
              QStringLiteral("[Line1]\nName=Out\nSipAddress=127.0.0.1\nSipPort=%1\n"
                             "RtpPortMin=%2\nRtpPortMax=%3\n")
                  .arg(testenv::freeUdpPort())
                  .arg(rtpFirst)
                  .arg(rtpFirst + 14)
                  .toUtf8());
    const QString script = QDir(app).filePath("Out.qvs");
    writeFile(script, "[Connected]\r\nType=1\r\nNextModule=[End Call]\r\n\r\n"
                      "[End Call]\r\nType=0\r\n");
    auto line = std::make_unique<clsTapi>(
        [this](int, int column, const QString& text) {
          if (column == 2) statuses_ << text;
        });
    line->setSettings({1, 0, 100, 0});
    line->InitTAPI("Out", 1, app, script);
    return line;
  }

  QStringList flowPaths() {
    QStringList flows;
    CallLogQueue::instance().waitUntilDone(10000);
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "dialout-calllog");
      db.setDatabaseName(QDir(testenv::appFolder()).filePath("CallLog.db"));
      if (db.open()) {
        QSqlQuery query("SELECT FlowPath FROM CallLog", db);
        while (query.next()) flows << query.value(0).toString();
      }
    }
    QSqlDatabase::removeDatabase("dialout-calllog");
    return flows;
  }

  QStringList statuses_;
};

TEST_F(CallrunnerDialOut, AnAnsweredCallRunsTheScriptWhichEndsIt) {
  SippProcess callee("callee_answers.xml");
  callee.start();
  ASSERT_TRUE(callee.waitUntilListening()) << callee.report().toStdString();
  auto line = startLine();
  ASSERT_TRUE(QTest::qWaitFor([&] { return statuses_.contains("Waiting for call ...."); }, 10000))
      << statuses_.join(" | ").toStdString();
  line->dialout(QStringLiteral("sip:callee@127.0.0.1:%1").arg(callee.sipPort()));
  // The script's end module hangs up: the callee gets its BYE.
  ASSERT_TRUE(callee.waitForSuccess()) << callee.report().toStdString();
  // The call's row, written when the call has ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return flowPaths().size() == 1; }, 10000));
  EXPECT_EQ(flowPaths(), QStringList{"[Connected]  [End Call]"});
  const QString log = testenv::logText();
  EXPECT_TRUE(log.contains("Dial Out :: sip:callee@127.0.0.1"));
  EXPECT_TRUE(log.contains("Process Module :: [End Call]"));
  // The call is in progress from the INVITE until the callee answers.
  const qsizetype inProgress = log.indexOf("Tapi Event :: State : In Progress\r\n");
  EXPECT_GT(inProgress, log.indexOf("Dial Out :: sip:callee@127.0.0.1")) << log.toStdString();
  EXPECT_LT(inProgress, log.indexOf("Tapi Event :: State : Connected ")) << log.toStdString();
  EXPECT_EQ(log.count("Tapi Event :: State : In Progress"), 1);
}

// A callee that refuses: the call was in progress, then is disconnected with
// the callee's status, and its row is written.
TEST_F(CallrunnerDialOut, ARefusedCallWasInProgressThenDisconnected) {
  SippProcess callee("callee_busy.xml");
  callee.start();
  ASSERT_TRUE(callee.waitUntilListening()) << callee.report().toStdString();
  auto line = startLine();
  ASSERT_TRUE(QTest::qWaitFor([&] { return statuses_.contains("Waiting for call ...."); }, 10000));
  line->dialout(QStringLiteral("sip:callee@127.0.0.1:%1").arg(callee.sipPort()));
  ASSERT_TRUE(callee.waitForSuccess()) << callee.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return flowPaths().size() == 1; }, 10000));
  const QString log = testenv::logText();
  const qsizetype inProgress = log.indexOf("Tapi Event :: State : In Progress\r\n");
  ASSERT_GE(inProgress, 0) << log.toStdString();
  EXPECT_GT(log.indexOf("Tapi Event :: State : Disconnected : Cause :486"), inProgress);
  EXPECT_FALSE(log.contains("Tapi Event :: State : Connected")) << log.toStdString();
}

TEST_F(CallrunnerDialOut, ANumberThatIsNoAddressIsLoggedAndNothingIsCalled) {
  auto line = startLine();
  ASSERT_TRUE(QTest::qWaitFor([&] { return statuses_.contains("Waiting for call ...."); }, 10000));
  line->dialout("1234\r\nTo: x");
  EXPECT_TRUE(testenv::logText().contains("<<Error>> Dial Out :: Error :: 5 : "));
}

}  // namespace
