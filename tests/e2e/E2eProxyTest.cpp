// Two call servers behind Kamailio, run on the dispatcher configuration the
// project ships (docs/deploy) with the list that scripts/dispatcher-list.sh
// writes from the servers' Lines.ini files: calls through the proxy are
// spread over both servers' lines and end whichever side hangs up, however
// the caller sends its requests; when one server dies only its calls in
// progress are lost, its lines leave the set once a probe of theirs goes
// unanswered, and they come back when they answer again. The registrar
// configuration, with a line that registers at it, is run as well.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "KamailioProxy.h"
#include "ProxiedCallServer.h"
#include "ProxiedCallSilentLines.h"
#include "ProxiedCallers.h"
#include "tests/support/TestEnvironment.h"

namespace {

const QString kSource = QStringLiteral(IVR_SOURCE_DIR);
constexpr int kLinesPerServer = 8;

// Each call waits in a menu; the line hangs up (the script's end) when no
// key has come `seconds` after the prompt. A caller that hangs up itself
// does so before.
QStringList menuScript(int seconds) {
  return {"[Connected]\nType=1\nNextModule=[Menu]",
          QStringLiteral("[Menu]\nType=4\nTimeOut=%1\nOnTimeOut=[End Call]\nisTextMsg=True\n"
                         "TextToPlay=Make your choice")
              .arg(seconds),
          "[End Call]\nType=0"};
}

const QString kCallerHangsUp = QStringLiteral("ProxiedCall.xml");
const QString kLineHangsUp = QStringLiteral("ProxiedCallHungUpByIvr.xml");
const QString kStraightToLine = QStringLiteral("ProxiedCallStraightToLine.xml");

using Callers = std::unique_ptr<ProxiedCallers>;

class E2eProxy : public testing::Test {
 protected:
  explicit E2eProxy(int menuSeconds = 1) : script_(menuScript(menuSeconds)) {}

  void SetUp() override {
    if (KamailioProxy::executable().isEmpty())
      GTEST_SKIP() << "kamailio is not installed; scripts/install-deps.sh installs it";
    for (int i = 0; i < 2; ++i) {
      servers_.push_back(std::make_unique<ProxiedCallServer>(i, kLinesPerServer));
      const QString error = servers_.back()->start(script_);
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(writeDispatcherList());
    proxy_ = std::make_unique<KamailioProxy>(
        kSource + "/docs/deploy/kamailio-dispatcher.cfg",
        QMap<QString, QString>{{"DISPATCHER_LIST", '"' + listFile_ + '"'}});
    const QString error = proxy_->start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  void TearDown() override {
    proxy_.reset();
    servers_.clear();
  }

  // The list as the README says to write it: one destination per line.
  void writeDispatcherList() {
    QProcess script;
    script.start("bash", {kSource + "/scripts/dispatcher-list.sh", servers_[0]->linesFile(),
                          servers_[1]->linesFile()});
    ASSERT_TRUE(script.waitForFinished(10000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QString list = QString::fromUtf8(script.readAllStandardOutput());
    static const QRegularExpression destination("^1 sip:127\\.0\\.0\\.1:\\d+$",
                                                QRegularExpression::MultilineOption);
    ASSERT_EQ(list.count(destination), 2 * kLinesPerServer) << list.toStdString();
    listFile_ = QDir(testenv::scratchFolder()).filePath("dispatcher.list");
    QFile file(listFile_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(list.toUtf8());
  }

  Callers call(const ProxiedCallers::Run& run) const {
    return std::make_unique<ProxiedCallers>(proxy_->port(), run);
  }

  int rows(int server) const { return servers_[server]->callLogRowCount(); }
  bool waitForRows(int server, int count) const {
    return QTest::qWaitFor([&] { return rows(server) >= count; }, 10000);
  }
  bool everyLineWaiting() const {
    for (const auto& server : servers_)
      for (const QString& status : server->lineStatuses())
        if (!status.startsWith(QLatin1String("Waiting for"))) return false;
    return true;
  }

  std::string report(const ProxiedCallers& sipp) const {
    return (sipp.report() + "\n" + proxy_->log()).toStdString();
  }

  QStringList script_;
  std::vector<std::unique_ptr<ProxiedCallServer>> servers_;
  QString listFile_;
  std::unique_ptr<KamailioProxy> proxy_;
};

// 200 calls from three kinds of callers side by side: callers that send
// everything to the proxy and hang up themselves, callers that send
// everything to the proxy and wait for the line to hang up (their 200 for
// the line's BYE goes to the proxy, which must pass it back), and callers
// that send their requests straight to the line and wait for it to hang up.
// A line whose BYE went unanswered would send it again (and fail its
// caller) and stay busy.
TEST_F(E2eProxy, CallsThroughTheProxyEndWhicheverSideHangsUp) {
  const int before[2] = {rows(0), rows(1)};
  std::vector<std::pair<QString, Callers>> runs;
  // At most 12 calls up at once on 16 lines, so that a call refused by a
  // busy line always finds a free one among those it tries next.
  runs.emplace_back(kCallerHangsUp, call({kCallerHangsUp, 120, 3, 5, 300}));
  runs.emplace_back(kLineHangsUp, call({kLineHangsUp, 60, 7, 3}));
  runs.emplace_back(kStraightToLine, call({kStraightToLine, 20, 2, 1}));
  for (auto& [scenario, callers] : runs)
    EXPECT_TRUE(callers->waitForSuccess()) << scenario.toStdString() << ": " << report(*callers);

  const auto added = [&](int server) { return rows(server) - before[server]; };
  ASSERT_TRUE(QTest::qWaitFor([&] { return added(0) + added(1) >= 200; }, 10000));
  EXPECT_EQ(added(0) + added(1), 200);
  EXPECT_GT(added(0), 0);
  EXPECT_GT(added(1), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return everyLineWaiting(); }, 10000))
      << servers_[0]->lineStatuses().join(" | ").toStdString() << " / "
      << servers_[1]->lineStatuses().join(" | ").toStdString();
}

// Calls held long enough for a server to be killed under them.
class E2eProxyDeadServer : public E2eProxy {
 protected:
  E2eProxyDeadServer() : E2eProxy(4) {}
};

// One server is killed with a call on each of its lines and the other's.
// Its ports are then held by the test, silent, as a frozen server's would
// be: once the proxy's probes of them have gone unanswered, no call is
// offered to them any more, and every call completes on the other server.
// A server started again on those ports answers the probes and takes calls
// again.
TEST_F(E2eProxyDeadServer, LinesLeaveTheSetUntilTheyAnswerAgain) {
  const int rowsBefore = rows(1);
  std::vector<Callers> held;
  for (int i = 0; i < 2 * kLinesPerServer; ++i) held.push_back(call({kLineHangsUp, 1, 1, 0}));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return servers_[0]->callsUp() == kLinesPerServer &&
               servers_[1]->callsUp() == kLinesPerServer;
      },
      10000))
      << servers_[0]->lineStatuses().join(" | ").toStdString() << " / "
      << servers_[1]->lineStatuses().join(" | ").toStdString();
  servers_[0]->kill();
  auto silent = std::make_unique<ProxiedCallSilentLines>(servers_[0]->sipPorts());
  // The ports were the killed server's a moment ago; only another program
  // that took one in between keeps them from being held.
  if (!silent->bound()) GTEST_SKIP() << "another program took a port of the killed server";

  // The surviving server's calls end as its script ends them; the dead
  // server's never get their BYE.
  int completed = 0;
  for (auto& caller : held) completed += caller->waitForSuccess() ? 1 : 0;
  EXPECT_EQ(completed, kLinesPerServer) << "only the dead server's calls may be lost";
  EXPECT_TRUE(waitForRows(1, rowsBefore + kLinesPerServer));
  held.clear();

  // Each silent line is probed, and its probe ends unanswered after the
  // proxy's transaction time-out.
  const int probeMs = proxy_->shippedParameter("dispatcher", "ds_ping_interval") * 1000;
  const int transactionMs = proxy_->shippedParameter("tm", "fr_timer");
  ASSERT_GT(probeMs, 0);
  ASSERT_GT(transactionMs, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent->eachReceived("OPTIONS"); }, probeMs + 5000))
      << proxy_->log().toStdString();
  QTest::qWait(transactionMs + 500);

  const int rowsAfterKill = rows(1);
  auto later = call({kCallerHangsUp, 40, 4, 10, 300});
  ASSERT_TRUE(later->waitForSuccess()) << report(*later);
  EXPECT_TRUE(waitForRows(1, rowsAfterKill + 40));
  EXPECT_EQ(rows(1), rowsAfterKill + 40);
  EXPECT_EQ(silent->received("INVITE"), 0) << "calls were offered to the dead server's lines";

  // Back on its ports: the first probe it answers brings it back.
  silent.reset();
  const QString error = servers_[0]->restart();
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  const int rowsRestarted = rows(0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        auto next = call({kCallerHangsUp, 2, 1, 0, 100});
        return next->waitForSuccess() && rows(0) > rowsRestarted;
      },
      probeMs + transactionMs + 10000))
      << "no call reached the server started again\n"
      << proxy_->log().toStdString();
}

// A call server whose line registers, with a digest password, at Kamailio
// on the registrar configuration the project ships, its account kept in a
// db_text folder as the configuration's header says: calls for the line's
// user reach the line through the proxy and end whichever side hangs up;
// once the server is dead, a call for that user ends with 408, as the
// registration has not lapsed.
class E2eProxyRegistrar : public testing::Test {
 protected:
  static constexpr char kUser[] = "ivr";
  static constexpr char kPassword[] = "line-password";

  void SetUp() override {
    if (KamailioProxy::executable().isEmpty())
      GTEST_SKIP() << "kamailio is not installed; scripts/install-deps.sh installs it";
    ASSERT_NO_FATAL_FAILURE(writeAccounts());
    proxy_ = std::make_unique<KamailioProxy>(
        kSource + "/docs/deploy/kamailio-registrar.cfg",
        QMap<QString, QString>{{"ACCOUNTS_DB", "\"text://" + accounts_ + '"'}});
    QString error = proxy_->start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    server_ = std::make_unique<ProxiedCallServer>(
        0, 1,
        QStringList{QStringLiteral("Registrar=sip:127.0.0.1:%1").arg(proxy_->port()),
                    QStringLiteral("User=") + kUser, QStringLiteral("Password=") + kPassword});
    error = server_->start(menuScript(1));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  void TearDown() override {
    server_.reset();
    proxy_.reset();
  }

  // The package's empty subscriber table with one account: the line's user
  // in the domain it registers at, with the hash of its password.
  void writeAccounts() {
    const QString tables = QStringLiteral("/usr/share/kamailio/dbtext/kamailio/");
    accounts_ = QDir(testenv::scratchFolder()).filePath("ivr-accounts");
    QDir(accounts_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(accounts_));
    for (const QString table : {"version", "subscriber"})
      ASSERT_TRUE(QFile::copy(tables + table, QDir(accounts_).filePath(table)))
          << table.toStdString();
    const QByteArray ha1 = QCryptographicHash::hash(QByteArray(kUser) + ":127.0.0.1:" + kPassword,
                                                    QCryptographicHash::Md5)
                               .toHex();
    QFile subscriber(QDir(accounts_).filePath("subscriber"));
    ASSERT_TRUE(subscriber.open(QIODevice::Append));
    subscriber.write("1:" + QByteArray(kUser) + ":127.0.0.1:unused:" + ha1 + ":unused\n");
  }

  Callers call(const ProxiedCallers::Run& run) const {
    return std::make_unique<ProxiedCallers>(proxy_->port(), run);
  }

  QString accounts_;
  std::unique_ptr<KamailioProxy> proxy_;
  std::unique_ptr<ProxiedCallServer> server_;
};

TEST_F(E2eProxyRegistrar, CallsReachTheRegisteredLineUntilItsServerDies) {
  const int before = server_->callLogRowCount();
  // Calls are refused (404) until the line has registered.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return call({kCallerHangsUp, 1, 1, 0, 100})->waitForSuccess();
      },
      10000))
      << proxy_->log().toStdString();
  for (const QString& scenario : {kCallerHangsUp, kLineHangsUp, kStraightToLine}) {
    auto callers = call({scenario, 3, 1, 0, 300});
    EXPECT_TRUE(callers->waitForSuccess())
        << scenario.toStdString() << ": " << (callers->report() + proxy_->log()).toStdString();
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return server_->callLogRowCount() == before + 10; }, 10000))
      << server_->callLogRowCount() - before;

  server_->kill();
  auto refused = call({kCallerHangsUp, 1, 1, 0, 100});
  EXPECT_FALSE(refused->waitForSuccess());
  EXPECT_TRUE(refused->report().contains("SIP/2.0 408")) << refused->report().toStdString();
}

}  // namespace
