// The console's call server killed with calls up: the console starts it
// again with its lines as they were, the lines answer new calls within
// seconds, and the calls that were up are the only ones the call log lacks.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <iostream>
#include <memory>
#include <vector>

#include "CallServerFixture.h"
#include "CallerScenario.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Each call waits in a menu until its caller hangs up.
const QStringList kScript = {
    "[Connected]\nType=1\nNextModule=[Menu]",
    "[Menu]\nType=4\nTimeOut=60\nOnTimeOut=[End Call]\nisTextMsg=True\nTextToPlay=Make your choice",
    "[End Call]\nType=0"};

constexpr int kLines = 2;

// The console program (linedeck) with its call server, on this test's
// application folder, settings and socket: the fixture's folders, its call
// log and log readers, without its small console.
class E2eConsoleRestart : public CallServerFixture {
 protected:
  void SetUp() override {
    CallServerFixture::SetUp();
    ASSERT_TRUE(QFile::link(IVR_APP_DIR "/callrunner", appFolder_ + "/callrunner"));
    script_ = writeScript("Menu.qvs", kScript);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_LOGGING_RULES", "qt.qpa.*=false");
    environment.insert("VEXAIVRS_SOCKET", socketPath_);
    console_.setProcessEnvironment(environment);
    console_.setProcessChannelMode(QProcess::ForwardedChannels);
  }

  void TearDown() override {
    testenv::endConsole(console_, socketPath_);
    CallServerFixture::TearDown();
  }

  // The call servers listening on this test's socket.
  QList<qint64> callServers() const { return testenv::callServersOn(socketPath_); }

  int logCount(const QString& line) const { return int(logLines().count(line)); }
  int logCountStarting(const QString& start) const {
    return int(
        logLines().filter(QRegularExpression("^" + QRegularExpression::escape(start))).size());
  }

  // The settings the wizard would have stored: every line on the script.
  void writeSettings() {
    QSettings store(testenv::configFolder() + "/VexaIVRS/VexaIVRS.ini", QSettings::IniFormat);
    store.clear();
    for (const auto& [key, value] : {std::pair{"KEY_RINGS", "1"},
                                     {"KEY_RATE", "0"},
                                     {"KEY_VOLUME", "100"},
                                     {"KEY_VOICE", "0"},
                                     {"KEY_AUTOSTART", "False"}})
      store.setValue(key, value);
    store.setValue("KEY_PORTCOUNT", QString::number(lines_.size()));
    for (int i = 0; i < lines_.size(); ++i) {
      store.setValue(QStringLiteral("KEY_PORTNAME%1").arg(i + 1), lines_[i].name);
      store.setValue(QStringLiteral("KEY_SCRIPT%1").arg(i + 1), script_);
    }
  }

  // Starts the console and waits until its lines wait for calls. The SIP
  // ports are free when chosen; should another program take one before the
  // server binds it, the console starts again on others.
  void startConsole() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      lines_.clear();
      QString ini;
      for (int i = 0; i < kLines; ++i) {
        LineUnderTest line;
        line.name = QStringLiteral("SIP Line %1").arg(i + 1);
        line.sipPort = testenv::freeUdpPort();
        ini += CallServerProcess::lineGroup(i + 1, line.name, line.sipPort);
        lines_ << line;
      }
      QFile file(appFolder_ + "/Lines.ini");
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(ini.toUtf8());
      file.close();
      writeSettings();

      const int registered = logCountStarting("Registration Token :: ");
      console_.start(IVR_APP_DIR "/linedeck", {});
      ASSERT_TRUE(console_.waitForStarted());
      bool refused = false;
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            refused = logCountStarting("<<Error>> Register Tapi") > 0;
            return refused || logCountStarting("Registration Token :: ") == registered + kLines;
          },
          20000))
          << logLines().join("\n").toStdString();
      if (!refused) return;
      console_.terminate();
      console_.waitForFinished(10000);
      QFile::remove(appFolder_ + "/CallLog.db");
    }
    FAIL() << "the lines could not take their SIP ports";
  }

  // One call per line from the callers, each hanging up after a moment.
  void callEveryLine(const QString& firstCaller) {
    std::vector<std::unique_ptr<CallerScenario>> calls;
    for (int i = 0; i < kLines; ++i) {
      calls.push_back(std::make_unique<CallerScenario>(QString::number(firstCaller.toInt() + i),
                                                       QStringList{"pause:300"},
                                                       CallerScenario::Ending::CallerHangsUp));
      calls.back()->start(lines_[i].sipPort);
    }
    for (auto& call : calls) EXPECT_TRUE(call->waitForSuccess()) << call->report().toStdString();
  }

  QString script_;
  QProcess console_;
};

TEST_F(E2eConsoleRestart, KilledServerComesBackAndOnlyTheCallsUpAreLost) {
  startConsole();
  if (HasFatalFailure()) return;
  callEveryLine("1001");
  ASSERT_TRUE(waitForRows(kLines));

  // A call up on every line when the server is killed.
  std::vector<std::unique_ptr<CallerScenario>> held;
  for (int i = 0; i < kLines; ++i) {
    held.push_back(std::make_unique<CallerScenario>(QString::number(2001 + i),
                                                    QStringList{"pause:20000"},
                                                    CallerScenario::Ending::CallerVanishes));
    held.back()->start(lines_[i].sipPort);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return logCount("Call Connected") >= 2 * kLines; }, 20000))
      << logLines().join("\n").toStdString();
  const QList<qint64> servers = callServers();
  ASSERT_EQ(servers.size(), 1);
  const int registered = logCountStarting("Registration Token :: ");
  const int serverStarts = logCount("Call Server Started");
  QElapsedTimer sinceKill;
  sinceKill.start();
  ASSERT_EQ(::kill(pid_t(servers[0]), SIGKILL), 0);

  // The console starts a new server and its lines on it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return logCountStarting("Registration Token :: ") == registered + kLines; }, 20000))
      << logLines().join("\n").toStdString();
  const qint64 backMs = sinceKill.elapsed();
  const QStringList log = logLines();
  EXPECT_TRUE(containsInOrder(
      log, {"<<Error>> Call Server :: Error :: The connection to the call server was lost",
            "Call Server Restart : attempt 1 of 5, after a pause of 0 ms",
            "Call Server Restart : the call server answers again",
            "Call Server Restart : starting the lines again, No of Ports : 2"}));
  EXPECT_EQ(log.count("Call Server Started"), serverStarts + 1);
  const QList<qint64> restarted = callServers();
  ASSERT_EQ(restarted.size(), 1);
  EXPECT_NE(restarted[0], servers[0]);
  EXPECT_EQ(console_.state(), QProcess::Running);

  // Both lines answer again; the calls that were up left no row.
  callEveryLine("3001");
  const int calls = 2 * kLines;
  ASSERT_TRUE(waitForRows(calls));
  QStringList ids;
  for (const QStringList& row : rowsBeforeALaterCall(0, "4001")) {
    ids << row[0];
    EXPECT_EQ(row[4], script_);
  }
  ids.sort();
  EXPECT_EQ(ids, QStringList({"1001", "1002", "3001", "3002"}));
  std::cout << "[ figures  ] lines waiting for calls " << backMs << " ms after the kill\n";
}

}  // namespace
