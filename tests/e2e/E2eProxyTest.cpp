// Two call servers behind Kamailio, run on the dispatcher configuration the
// project ships (docs/deploy) with the list that scripts/dispatcher-list.sh
// writes from the servers' Lines.ini files: calls through the proxy are
// spread over both servers' lines, and when one server dies only its calls in
// progress are lost.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "KamailioProxy.h"
#include "ProxiedCallServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

const QString kSource = QStringLiteral(IVR_SOURCE_DIR);

// Each call waits in a menu until the caller hangs up.
const QStringList kScript = {
    "[Connected]\nType=1\nNextModule=[Menu]",
    "[Menu]\nType=4\nTimeOut=60\nOnTimeOut=[End Call]\nisTextMsg=True\nTextToPlay=Make your choice",
    "[End Call]\nType=0"};

// sipp placing `calls` calls through the proxy, `atOnce` at a time, each held
// for holdMs after the answer, on ports of its own; under `timeout`, long
// enough for a loaded machine.
class ProxyCallers {
 public:
  ProxyCallers(quint16 proxyPort, int calls, int atOnce, int holdMs) {
    errorFile_ = QDir(testenv::scratchFolder())
                     .filePath(QStringLiteral("sipp-%1-errors.log").arg(++runs_));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start("timeout",
                   {"100", "sipp", "-sf", kSource + "/tests/e2e/ProxiedCall.xml", "-i", "127.0.0.1",
                    "-mi", "127.0.0.1", "-p", QString::number(testenv::freeUdpPort()), "-mp",
                    QString::number(testenv::freeUdpPortBlock(4)), "-cp",
                    QString::number(testenv::freeUdpPort()), "-m", QString::number(calls), "-l",
                    QString::number(atOnce), "-d", QString::number(holdMs), "-nostdin",
                    "-trace_err", "-error_file", errorFile_,
                    QStringLiteral("127.0.0.1:%1").arg(proxyPort)});
    process_.waitForStarted();
  }
  ~ProxyCallers() { testenv::stopTimedProcess(process_); }

  // Serves the event loop until sipp ends; true when every call succeeded.
  bool waitForSuccess() {
    (void)QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; }, 110000);
    return process_.state() == QProcess::NotRunning &&
           process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
  }

  QString report() const {
    QFile errors(errorFile_);
    QString text = QStringLiteral("sipp exit code %1\n").arg(process_.exitCode());
    if (errors.open(QIODevice::ReadOnly)) text += QString::fromUtf8(errors.readAll().right(4000));
    return text;
  }

 private:
  static inline int runs_ = 0;
  QString errorFile_;
  QProcess process_;
};

std::unique_ptr<ProxyCallers> callers(quint16 proxyPort, int calls, int atOnce, int holdMs) {
  return std::make_unique<ProxyCallers>(proxyPort, calls, atOnce, holdMs);
}

class E2eProxy : public testing::Test {
 protected:
  void SetUp() override {
    if (KamailioProxy::executable().isEmpty())
      GTEST_SKIP() << "kamailio is not installed; scripts/install-deps.sh installs it";
    for (int i = 0; i < 2; ++i) {
      servers_.push_back(std::make_unique<ProxiedCallServer>(i, 2));
      const QString error = servers_.back()->start(kScript);
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(writeDispatcherList());
    proxy_ = std::make_unique<KamailioProxy>(kSource + "/docs/deploy/kamailio-dispatcher.cfg",
                                             listFile_);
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
    ASSERT_EQ(list.count(destination), 4) << list.toStdString();
    listFile_ = QDir(testenv::scratchFolder()).filePath("dispatcher.list");
    QFile file(listFile_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(list.toUtf8());
  }

  int rows(int server) const { return servers_[server]->callLogRowCount(); }
  bool waitForRows(int server, int count) const {
    return QTest::qWaitFor([&] { return rows(server) >= count; }, 10000);
  }

  std::string report(const ProxyCallers& sipp) const {
    return (sipp.report() + "\n" + proxy_->log()).toStdString();
  }

  std::vector<std::unique_ptr<ProxiedCallServer>> servers_;
  QString listFile_;
  std::unique_ptr<KamailioProxy> proxy_;
};

TEST_F(E2eProxy, CallsSpreadOverBothServersAndLeaveOneThatDied) {
  // 40 calls, two at a time on four lines. A line is busy for a moment
  // after its caller's BYE, and the call it refuses goes on to another.
  auto spread = callers(proxy_->port(), 40, 2, 300);
  ASSERT_TRUE(spread->waitForSuccess()) << report(*spread);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows(0) + rows(1) >= 40; }, 10000));
  EXPECT_EQ(rows(0) + rows(1), 40);
  EXPECT_GT(rows(0), 0);
  EXPECT_GT(rows(1), 0);

  // A call on every line, once every line waits again, then the first
  // server is killed.
  const auto waiting = [](const QStringList& statuses) {
    return statuses.filter(QRegularExpression("^Waiting for")).size() == statuses.size();
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return waiting(servers_[0]->lineStatuses()) && waiting(servers_[1]->lineStatuses()); },
      10000));
  const int rowsBefore = rows(1);
  std::vector<std::unique_ptr<ProxyCallers>> held;
  for (int i = 0; i < 4; ++i) held.push_back(callers(proxy_->port(), 1, 1, 6000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return servers_[0]->callsUp() == 2 && servers_[1]->callsUp() == 2; }, 10000))
      << servers_[0]->lineStatuses().join(" | ").toStdString() << " / "
      << servers_[1]->lineStatuses().join(" | ").toStdString();
  servers_[0]->kill();
  int completed = 0;
  for (auto& call : held) completed += call->waitForSuccess() ? 1 : 0;
  EXPECT_EQ(completed, 2) << "only the dead server's two calls may be lost";
  ASSERT_TRUE(waitForRows(1, rowsBefore + 2));

  // Later calls all complete, on the server that is left.
  auto after = callers(proxy_->port(), 20, 1, 300);
  ASSERT_TRUE(after->waitForSuccess()) << report(*after);
  EXPECT_TRUE(waitForRows(1, rowsBefore + 22));
  EXPECT_EQ(rows(1), rowsBefore + 22);
}

}  // namespace
