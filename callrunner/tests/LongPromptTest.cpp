// A prompt text of a hundred thousand placeholders is expanded a slice at a
// time: while one line expands it, another line of the same server answers
// at once instead of after the whole expansion.
#include <QTest>
#include <QUdpSocket>

#include "tests/e2e/CallServerFixture.h"
#include "tests/e2e/CallerScenario.h"

namespace {

using Ending = CallerScenario::Ending;

constexpr int kPlaceholders = 100000;

class LongPrompt : public CallServerFixture {
 protected:
  bool logHolds(const QString& start) const {
    const QStringList lines = logLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.startsWith(start); });
  }

  static QByteArray options(quint16 linePort, quint16 probePort) {
    return QStringLiteral(
               "OPTIONS sip:ivr@127.0.0.1:%1 SIP/2.0\r\n"
               "Via: SIP/2.0/UDP 127.0.0.1:%2;branch=z9hG4bK-probe-1\r\n"
               "From: <sip:probe@127.0.0.1:%2>;tag=probe\r\nTo: <sip:ivr@127.0.0.1:%1>\r\n"
               "Call-ID: probe-1@127.0.0.1\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\n"
               "Content-Length: 0\r\n\r\n")
        .arg(linePort)
        .arg(probePort)
        .toUtf8();
  }
};

TEST_F(LongPrompt, AnotherLineAnswersWhileOneExpandsALongPrompt) {
  const QString text = QStringLiteral("@NUM[123] ").repeated(kPlaceholders);
  const QString script = writeScript(
      "Long.qvs", {"[Connected]\nType=1\nNextModule=[Long]",
                   "[Long]\nType=3\nReplayCount=1\nNextModule=[End Call]\nisTextMsg=True\n"
                   "TextToPlay=" + text,
                   "[End Call]\nType=0\nisTextMsg=True\nTextToPlay="});
  startServer(2);
  startLine(0, script);
  startLine(1, script);
  CallerScenario caller("5550111", {"pause:2000"}, Ending::CallerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return logHolds("Process Module :: [Long]"); }, 20000));

  QUdpSocket probe;
  ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
  probe.writeDatagram(options(lines_[1].sipPort, probe.localPort()), QHostAddress::LocalHost,
                      lines_[1].sipPort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return probe.hasPendingDatagrams(); }, 20000));
  // Answered before the first line had its text: the expansion was still
  // going on.
  EXPECT_FALSE(logHolds("Play Message :: "));
  QByteArray answer(int(probe.pendingDatagramSize()), '\0');
  probe.readDatagram(answer.data(), answer.size());
  EXPECT_TRUE(answer.startsWith("SIP/2.0 200")) << answer.left(200).toStdString();

  // The first line's prompt comes out whole.
  ASSERT_TRUE(QTest::qWaitFor([&] { return logHolds("Play Message :: "); }, 20000));
  const QStringList lines = logLines();
  const auto played = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
    return line.startsWith("Play Message :: ");
  });
  EXPECT_EQ(played->size(), QString("Play Message :: ").size() + 11 * kPlaceholders - 1);
  EXPECT_TRUE(played->endsWith("1 , 2 , 3. 1 , 2 , 3."));
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
}

}  // namespace
