// A step that enters modules which never wait for the caller ends the call
// after a bounded number of them, in every build: modules are entered one
// after another, so a circle of links needs no stack in proportion to its
// length (the test also runs in an AddressSanitizer build, whose frames are
// large and whose coroutine transfers are not tail calls).
#include <QTest>

#include "tests/e2e/CallServerFixture.h"
#include "tests/e2e/CallerScenario.h"

namespace {

using Ending = CallerScenario::Ending;

class LoopGuard : public CallServerFixture {};

TEST_F(LoopGuard, ACircleOfSilentPlayModulesEndsTheCallWithItsLogLineAndRow) {
  // Play modules without a prompt: nothing is spoken, nothing waits.
  const QString script = writeScript(
      "Circle.qvs", {"[Connected]\nType=1\nNextModule=[A]",
                     "[A]\nType=3\nReplayCount=1\nNextModule=[B]\nisTextMsg=True\nTextToPlay=",
                     "[B]\nType=3\nReplayCount=1\nNextModule=[C]\nisTextMsg=False\nFileName=",
                     "[C]\nType=3\nReplayCount=1\nNextModule=[A]\nisTextMsg=True\nTextToPlay=",
                     "[End Call]\nType=0\nisTextMsg=True\nTextToPlay="});
  startServer(1);
  startLine(0, script);
  CallerScenario caller("5550111", {}, Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));

  const QList<QStringList> rows = callLogRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0], "5550111");
  // One flow entry per module entered before the guard stopped the step.
  const QString flow = rows[0][2];
  EXPECT_TRUE(flow.startsWith("[Connected]  [A]  [B]  [C]  [A]")) << flow.left(80).toStdString();
  EXPECT_EQ(flow.count("[A]") + flow.count("[B]") + flow.count("[C]") + flow.count("[Connected]"),
            1000);
  const QStringList log = logLines();
  EXPECT_TRUE(containsInOrder(log, {"Process Module :: Stopped after 1000 modules without waiting "
                                    "for the caller; ending the call",
                                    "Disconnect Call ", "Save Call Info"}));
  EXPECT_FALSE(log.contains("Process Module :: [End Call]"));
}

}  // namespace
