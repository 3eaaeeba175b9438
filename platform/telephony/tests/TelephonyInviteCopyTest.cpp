// Copies of a call's first INVITE that the network delivers late, after the
// stack has let the finished transaction go: sipp sends the INVITE again,
// byte for byte (same Call-ID, From tag, CSeq and branch).
#include <gtest/gtest.h>

#include <QTest>

#include "CallObserver.h"
#include "LogCapture.h"
#include "SipLineFixture.h"
#include "SippProcess.h"

namespace {

using State = CallObserver::State;

class TelephonyInviteCopyTest : public SipLineFixture {};

// The copy comes 3 s after the caller's BYE: it is refused 481 (the sipp
// scenario fails on any other answer, a 180 or 200 of a second call), no
// second call is offered, the copy is logged once, and the line takes its
// next call as usual.
TEST_F(TelephonyInviteCopyTest, ACopyAfterTheCallEndedStartsNoCall) {
  startLine();
  LogCapture log;
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_copies_invite_after_bye.xml");
  caller.start(linePort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  EXPECT_EQ(engine.notifications, 1);
  EXPECT_EQ(engine.states,
            (QList<State>{State::Offering, State::Connected, State::Disconnected, State::Idle}));
  EXPECT_EQ(log.lines().filter("late copy of the INVITE").size(), 1) << log.lines().join('\n').toStdString();

  SippProcess next("caller_keys_then_bye.xml");
  next.start(linePort);
  ASSERT_TRUE(next.waitForSuccess()) << next.report().toStdString();
  EXPECT_EQ(engine.notifications, 2);
}

// The copy comes 2 s into the call, when the stack no longer holds the
// answered INVITE's transaction and takes the copy for a request within the
// call. It is refused (500 with Retry-After, which leaves the dialog alone)
// rather than answered 200 as a re-INVITE (a 200 the caller never
// acknowledges, after which the stack would end the call); the call goes on
// until the caller's BYE.
TEST_F(TelephonyInviteCopyTest, ACopyDuringTheCallLeavesTheCallAlone) {
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_copies_invite_while_connected.xml");
  caller.start(linePort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));
  EXPECT_EQ(engine.notifications, 1);
  EXPECT_EQ(engine.states,
            (QList<State>{State::Offering, State::Connected, State::Disconnected, State::Idle}));
  EXPECT_EQ(engine.causeOf(State::Disconnected), 200);
}

}  // namespace
