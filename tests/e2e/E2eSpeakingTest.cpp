// Prompt expressions in a play module, through a real call: the prompts of
// the script's prompt set that reach the caller, in order.
#include <QDir>

#include "CallServerFixture.h"
#include "CallerScenario.h"
#include "MuLawPromptSet.h"
#include "RtpReceiver.h"

namespace {

// One case of the play module: name is the test's name, expression goes into the FileName of
// [Say], and heard is the prompt names expected in order.
struct SpeakingCase {
  const char* name;
  const char* expression;
  QStringList keys;  // entered into a number input [Account] before [Say]
  QStringList heard;
};

class E2eSpeaking : public CallServerFixture, public testing::WithParamInterface<SpeakingCase> {};

TEST_P(E2eSpeaking, PlaysThePromptsOfTheExpressionInOrder) {
  const SpeakingCase& c = GetParam();
  MuLawPromptSet prompts;
  // write() returns the script section that names the prompt set's files, added as the script's
  // last section.
  const QString promptSection = prompts.write(QDir(appFolder_).filePath("prompts"));
  const QString say = QStringLiteral(
                          "[Say]\nType=3\nReplayCount=1\nNextModule=[End Call]\n"
                          "isTextMsg=False\nFileName=%1")
                          .arg(c.expression);
  // Without keys [Connected] leads straight to [Say]; with keys, MaxLength equals their count so
  // [Account] ends on the last key, e.g. three keys give MaxLength=3.
  const QString script = writeScript(
      "Speak.qvs", {c.keys.isEmpty() ? "[Connected]\nType=1\nNextModule=[Say]"
                                     : "[Connected]\nType=1\nNextModule=[Account]",
                    QStringLiteral("[Account]\nType=5\nMinLength=1\nMaxLength=%1\nTimeOut=20\n"
                                   "OnSuccess=[Say]\nOnTimeOut=[End Call]")
                        .arg(c.keys.size()),
                    say, "[End Call]\nType=0", promptSection});
  startServer(1);
  startLine(0, script);

  // The caller sends the server's audio to this receiver's port, where it is kept for matching
  // against the prompts.
  RtpReceiver receiver;
  // Without keys the call may end before any pause would: no steps then.
  QStringList steps;
  if (!c.keys.isEmpty()) steps << "pause:300";
  for (const QString& key : c.keys) steps << "key:" + key;
  CallerScenario caller("77", steps, CallerScenario::Ending::ServerHangsUp, receiver.port());
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));

  // promptsIn() turns the received audio back into the names of the prompts that played.
  EXPECT_EQ(prompts.promptsIn(receiver.audio()), c.heard)
      << "packets received: " << receiver.packetCount();
}

// For example "@CUR[2026]" is expected as 2, 1000, 20, 6, and the unknown tag "@XYZ[12]" as no
// prompt at all.
INSTANTIATE_TEST_SUITE_P(
    Expressions, E2eSpeaking,
    testing::Values(SpeakingCase{"Digits", "@NUM[4071]", {}, {"4", "0", "7", "1"}},
                    SpeakingCase{"NegativeAmount", "@CUR[-45]", {}, {"40", "5"}},
                    SpeakingCase{"Year", "@CUR[2026]", {}, {"2", "1000", "20", "6"}},
                    SpeakingCase{"Date", "@DT[3/7/1999]", {}, {"Month3", "7", "19", "90", "9"}},
                    SpeakingCase{
                        "CallersDigits", "@NUM[@VAR[Account]]", {"3", "0", "9"}, {"3", "0", "9"}},
                    SpeakingCase{"UnknownTag", "@XYZ[12]", {}, {}}),
    [](const testing::TestParamInfo<SpeakingCase>& info) { return info.param.name; });

// The prompts of an expression play in the background: the play module moves
// on at once to the menu, whose first key stops the prompts still queued.
class E2eExpressionInBackground : public CallServerFixture {};

TEST_F(E2eExpressionInBackground, AKeyInTheNextMenuCutsItShort) {
  MuLawPromptSet prompts;
  const QString promptSection = prompts.write(QDir(appFolder_).filePath("prompts"));
  const QString digits = "12121212121212121212";  // 20 prompts, 2 s
  const QString script = writeScript(
      "Cut.qvs",
      {"[Connected]\nType=1\nNextModule=[Say]",
       "[Say]\nType=3\nReplayCount=1\nNextModule=[Menu]\nisTextMsg=False\nFileName=@NUM[" + digits +
           "]",
       "[Menu]\nType=4\nTimeOut=20\nOnDigit5=[End Call]\nOnTimeOut=[End Call]",
       "[End Call]\nType=0", promptSection});
  startServer(1);
  startLine(0, script);

  RtpReceiver receiver;
  // The key comes at 500 ms, well before the 20 queued prompts could have finished.
  CallerScenario caller("77", {"pause:500", "key:5"}, CallerScenario::Ending::ServerHangsUp,
                        receiver.port());
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  EXPECT_EQ(callLogRows().first()[2], "[Connected]  [Say]  [Menu] : Selected : 5  [End Call]");

  QStringList all;
  for (const QChar digit : digits) all << QString(digit);
  const QStringList heard = prompts.promptsIn(receiver.audio());
  // Fewer prompts than queued shows the key stopped the rest; the next check shows those heard
  // were the first ones, in order.
  EXPECT_LT(heard.size(), all.size()) << heard.join(' ').toStdString();
  EXPECT_EQ(heard, all.mid(0, heard.size())) << heard.join(' ').toStdString();
}

}  // namespace
