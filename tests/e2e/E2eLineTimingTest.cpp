// When a line's events and waits happen, through real calls: a pause heard
// by the caller is never shorter than the script's, and a call offered while
// the line still finishes a departed caller's step is logged as it rings.
#include <QDir>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "CallServerFixture.h"
#include "CallerScenario.h"
#include "MuLawPromptSet.h"
#include "RtpReceiver.h"
#include "platform/mail/tests/FakeSendmail.h"

namespace {

using Ending = CallerScenario::Ending;

constexpr char kMuLawSilence = char(0xFF);
constexpr int kSamplesPerSecond = 8000;

// The silent stretches between the sounds of `audio` (leading and trailing
// silence left out), in samples. The server sends silence on its steady
// clock while nothing plays, so a stretch's length is the time it lasted.
QList<int> silencesBetweenSounds(const QByteArray& audio) {
  QList<int> gaps;
  qsizetype i = 0;
  while (i < audio.size() && audio[i] == kMuLawSilence) ++i;
  while (i < audio.size()) {
    while (i < audio.size() && audio[i] != kMuLawSilence) ++i;
    const qsizetype start = i;
    while (i < audio.size() && audio[i] == kMuLawSilence) ++i;
    if (i < audio.size()) gaps << int(i - start);
  }
  return gaps;
}

class E2eLineTiming : public CallServerFixture {};

// A play module's pause between the plays of its wave file: each silence
// between them lasts at least the pause (a timer that fires early cuts it
// short).
TEST_F(E2eLineTiming, APauseBetweenPlaysIsNeverShorterThanTheScriptSays) {
  MuLawPromptSet prompts;
  const QString promptSection = prompts.write(QDir(appFolder_).filePath("prompts"));
  const QString script =
      writeScript("Pause.qvs", {"[Connected]\nType=1\nNextModule=[Say]",
                                "[Say]\nType=3\nReplayCount=3\nPauseBetn=1\nNextModule=[End Call]\n"
                                "isTextMsg=False\nFileName=" +
                                    QDir(appFolder_).filePath("prompts/4.wav"),
                                "[End Call]\nType=0", promptSection});
  startServer(1);
  startLine(0, script);

  RtpReceiver receiver;
  CallerScenario caller("77", {}, Ending::ServerHangsUp, receiver.port());
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));

  const QByteArray audio = receiver.audio();
  ASSERT_EQ(prompts.promptsIn(audio), QStringList({"4", "4", "4"}))
      << "packets received: " << receiver.packetCount();
  const QList<int> gaps = silencesBetweenSounds(audio);
  ASSERT_EQ(gaps.size(), 2);
  for (const int gap : gaps) EXPECT_GE(gap, 1 * kSamplesPerSecond);
}

// The first caller hangs up while the line's e-mail waits for a mail server
// that does not answer; a second caller rings meanwhile. Its offering and
// its rings are logged as they come, before the first call's row, and none
// is replayed once the line answers it.
TEST_F(E2eLineTiming, ACallOfferedWhileTheLineFinishesAStepIsLoggedAsItRings) {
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
                   "[End Call]\nType=0"});
  startServer(1);
  startLine(0, script);

  CallerScenario first("1001", {"pause:800"}, Ending::CallerHangsUp);
  first.start(lines_[0].sipPort);
  ASSERT_TRUE(first.waitForSuccess()) << first.report().toStdString();
  ASSERT_TRUE(silentServer.hasPendingConnections() || silentServer.waitForNewConnection(10000));

  CallerScenario second("1002", {}, Ending::ServerHangsUp);
  second.start(lines_[0].sipPort);
  // Rings come 4 s apart: wait for the second one.
  EXPECT_TRUE(QTest::qWaitFor([&] { return logLines().contains("Ring Count :: 1"); }, 15000));
  EXPECT_TRUE(callLogRows().isEmpty());  // the line still waits for the mail

  // The mail server gives up; the second call's mail then finds no server.
  QTcpSocket* held = silentServer.nextPendingConnection();
  ASSERT_NE(held, nullptr);
  silentServer.close();
  held->close();
  ASSERT_TRUE(second.waitForSuccess()) << second.report().toStdString();
  ASSERT_TRUE(waitForRows(2));

  const QStringList lines = logLines();
  const qsizetype firstRow = lines.indexOf("Save Call Info");
  ASSERT_GE(firstRow, 0);
  const QStringList beforeFirstRow = lines.mid(0, firstRow);
  EXPECT_EQ(beforeFirstRow.count("Tapi Event :: State : Offering"), 2)
      << lines.join("\n").toStdString();
  const qsizetype secondOffer = beforeFirstRow.lastIndexOf("Tapi Event :: State : Offering");
  EXPECT_TRUE(
      containsInOrder(beforeFirstRow.mid(secondOffer),
                      {"Tapi Event :: State : Offering", "Ring Count :: 0", "Ring Count :: 1"}));
  const qsizetype secondAnswer = lines.lastIndexOf("Answering Call ");
  ASSERT_GT(secondAnswer, firstRow);
  for (const QString& line : lines.mid(secondAnswer))
    EXPECT_FALSE(line.startsWith("Ring Count")) << lines.join("\n").toStdString();
  EXPECT_EQ(callLogRows()[1][0], "1002");
}

}  // namespace
