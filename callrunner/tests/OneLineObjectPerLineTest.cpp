// The call server keeps one line object per telephone line: a second start
// on a line it already runs is refused, logged and shown in that row, and a
// call to the line runs one script and writes one call-log row.
#include <QSignalSpy>
#include <QTest>

#include "tests/e2e/CallServerFixture.h"
#include "tests/e2e/CallerScenario.h"

namespace {

using Ending = CallerScenario::Ending;

const QString kRefusedStatus = "Error In Initializing Device .... ";

QString endingScript(const QString& greeting) {
  return QStringLiteral("[End Call]\nType=0\nisTextMsg=True\nTextToPlay=%1").arg(greeting);
}

class OneLineObjectPerLine : public CallServerFixture {
 protected:
  // A second console connected to the same server.
  remote::RemoteClient* secondConsole() {
    if (!second_) {
      second_ = std::make_unique<remote::RemoteClient>();
      QSignalSpy connected(second_.get(), &remote::RemoteClient::connected);
      second_->connectToServer(socketPath_, 10000);
      // The server is up already: the connection may stand at once.
      EXPECT_TRUE(second_->isConnected() || connected.wait(10000));
    }
    return second_.get();
  }

  // Asks for a line on `address` and records what comes back for it.
  struct Attempt {
    remote::RemoteLine* proxy = nullptr;
    QStringList refusals;
    QStringList statuses;
  };
  std::unique_ptr<Attempt> startOn(remote::RemoteClient* console, const QString& address,
                                   int row, const QString& script) {
    auto attempt = std::make_unique<Attempt>();
    Attempt* record = attempt.get();
    attempt->proxy = console->createLine(row);
    QObject::connect(attempt->proxy, &remote::RemoteLine::createFailed, attempt->proxy,
                     [record](const QString& reason) { record->refusals << reason; });
    QObject::connect(attempt->proxy, &remote::RemoteLine::cellWritten, attempt->proxy,
                     [record](int, int column, const QString& text) {
                       if (column == 2) record->statuses << text;
                     });
    attempt->proxy->setSettings({1, 0, 100, 0});
    attempt->proxy->InitTAPI(address, row, appFolder_, script);
    return attempt;
  }

  void TearDown() override {
    if (second_) second_->disconnectFromServer();
    CallServerFixture::TearDown();
    second_.reset();
  }

  std::unique_ptr<remote::RemoteClient> second_;
};

TEST_F(OneLineObjectPerLine, ASecondStartOnARunningLineIsRefusedAndOneCallWritesOneRow) {
  const QString first = writeScript("First.qvs", {"[Connected]\nType=1\nNextModule=[End Call]",
                                                  endingScript("First")});
  const QString other = writeScript("Other.qvs", {"[Connected]\nType=1\nNextModule=[B1]",
                                                  "[B1]\nType=3\nReplayCount=1\nNextModule=[End "
                                                  "Call]\nisTextMsg=True\nTextToPlay=Other",
                                                  endingScript("Other")});
  startServer(1);
  startLine(0, first);

  // The same console and another console each ask for the line again.
  struct {
    const char* who;
    remote::RemoteClient* console;
  } askers[] = {{"same console", client_}, {"second console", secondConsole()}};
  std::vector<std::unique_ptr<Attempt>> attempts;
  for (const auto& asker : askers) {
    SCOPED_TRACE(asker.who);
    attempts.push_back(startOn(asker.console, lines_[0].name, 2, other));
    Attempt& attempt = *attempts.back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !attempt.refusals.isEmpty(); }, 10000));
    EXPECT_EQ(attempt.refusals,
              QStringList{"SIP Line 1 already runs on another line of the call server"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return attempt.statuses.contains(kRefusedStatus); }, 5000));
  }
  EXPECT_EQ(logLines().count(
                "<<Error>> Call Server :: Line Refused : SIP Line 1 already runs on another line "
                "of the call server"),
            2);

  CallerScenario caller("5551234", {}, Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  const QList<QStringList> rows = rowsBeforeALaterCall(0, "5559876");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][2], "[Connected]  [End Call]");
  EXPECT_EQ(rows[0][4], first);

  // A refused line's release is answered at once, as for a stopped line.
  for (const auto& attempt : attempts) {
    QSignalSpy released(attempt->proxy, &remote::RemoteLine::released);
    attempt->proxy->release();
    ASSERT_TRUE(released.wait(5000));
    EXPECT_TRUE(released.first().first().toBool());
  }
  // The first line still answers.
  EXPECT_FALSE(lines_[0].statuses().contains(kRefusedStatus));
}

TEST_F(OneLineObjectPerLine, ALineStoppedByItsConsoleCanBeStartedAgain) {
  const QString script =
      writeScript("Again.qvs", {"[Connected]\nType=1\nNextModule=[End Call]", endingScript("Hi")});
  startServer(1);
  startLine(0, script);
  QSignalSpy released(lines_[0].proxy, &remote::RemoteLine::released);
  lines_[0].proxy->release();
  ASSERT_TRUE(released.wait(10000));
  lines_[0].proxy = nullptr;

  auto again = startOn(secondConsole(), lines_[0].name, 1, script);
  ASSERT_TRUE(QTest::qWaitFor([&] { return again->statuses.contains("Waiting for call ...."); },
                              10000))
      << again->statuses.join(" | ").toStdString();
  EXPECT_TRUE(again->refusals.isEmpty());
  again->proxy->release();
}

}  // namespace
