#include <gtest/gtest.h>

#include "platform/telephony/detail/SessionTimer.h"

using telephony::SessionTimer;
using Refresher = SessionTimer::Refresher;
using Headers = SessionTimer::Headers;

namespace {

// What a request of the far end (answered and acknowledged) or its answer
// to a request of ours leaves the line with. The rules are the SIP stack's,
// which wrote the headers of our answers: the line must refresh exactly
// when those promised it would.
struct Negotiation {
  const char* label;
  Headers message;
  bool weAnswered;  // a request of the far end; otherwise its 2xx to ours
  Refresher refresher;
  unsigned interval;
};

class SessionTimerRules : public ::testing::TestWithParam<Negotiation> {};

TEST_P(SessionTimerRules, GiveTheStacksRoleAndInterval) {
  const Negotiation& n = GetParam();
  SessionTimer timer;
  if (n.weAnswered) {
    timer.requestReceived(n.message);
    ASSERT_TRUE(timer.acknowledged());
  } else {
    timer.responseReceived(n.message);
  }
  EXPECT_EQ(timer.refresher(), n.refresher);
  EXPECT_EQ(timer.intervalSeconds(), n.interval);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionTimerRules,
    ::testing::Values(
        Negotiation{"caller_asks_us", {90, "uas", 0, true, false}, true, Refresher::Us, 90},
        Negotiation{"caller_refreshes", {90, "uac", 0, true, false}, true, Refresher::Peer, 90},
        Negotiation{"caller_leaves_it_open", {90, "", 0, true, false}, true, Refresher::Peer, 90},
        Negotiation{"refresher_in_capitals", {120, "UAS", 0, true, false}, true, Refresher::Us,
                    120},
        Negotiation{"caller_without_timer_support", {90, "uac", 0, false, false}, true,
                    Refresher::Us, 90},
        Negotiation{"require_without_refresher", {90, "", 0, true, true}, true, Refresher::Us, 90},
        Negotiation{"no_session_expires", {0, "", 0, true, false}, true, Refresher::None, 0},
        Negotiation{"nothing_at_all", {0, "", 0, false, false}, true, Refresher::None, 0},
        Negotiation{"longer_than_we_take", {7200, "uac", 0, true, false}, true, Refresher::Peer,
                    1800},
        Negotiation{"shorter_than_the_minimum", {30, "uac", 0, false, false}, true, Refresher::Us,
                    90},
        Negotiation{"raised_to_the_callers_minimum", {100, "uac", 150, true, false}, true,
                    Refresher::Peer, 150},
        Negotiation{"answer_makes_us_refresh", {90, "uac", 0, true, true}, false, Refresher::Us,
                    90},
        Negotiation{"answer_refreshes_itself", {90, "uas", 0, true, false}, false,
                    Refresher::Peer, 90},
        Negotiation{"answer_leaves_it_to_us", {1800, "", 0, true, false}, false, Refresher::Us,
                    1800},
        Negotiation{"answer_without_timer", {0, "", 0, true, false}, false, Refresher::None, 0}),
    [](const ::testing::TestParamInfo<Negotiation>& info) { return std::string(info.param.label); });

// Support for timers, once the far end said so, holds for the dialog: a
// later re-INVITE without "Supported: timer" still names its refresher.
TEST(SessionTimer, SupportOnceSeenHoldsForTheDialog) {
  SessionTimer timer;
  timer.requestReceived({90, "uas", 0, true, false});
  ASSERT_TRUE(timer.acknowledged());
  timer.requestReceived({90, "uac", 0, false, false});
  ASSERT_TRUE(timer.acknowledged());
  EXPECT_EQ(timer.refresher(), Refresher::Peer);
}

// A request counts only once our 2xx to it is acknowledged, and only once.
TEST(SessionTimer, ARequestCountsWhenAcknowledged) {
  SessionTimer timer;
  EXPECT_FALSE(timer.acknowledged());
  timer.requestReceived({90, "uas", 0, true, false});
  EXPECT_EQ(timer.refresher(), Refresher::None);
  ASSERT_TRUE(timer.acknowledged());
  EXPECT_EQ(timer.refresher(), Refresher::Us);
  EXPECT_FALSE(timer.acknowledged());
  // A refresh that drops the timer ends it.
  timer.requestReceived({0, "", 0, true, false});
  ASSERT_TRUE(timer.acknowledged());
  EXPECT_EQ(timer.refresher(), Refresher::None);
}

// Our refresh comes before the stack's own (from half the interval less
// 5 s), and the far end is late only when it missed its half interval.
TEST(SessionTimer, OurRefreshComesFirstAndLatenessIsHalfTheInterval) {
  for (const unsigned interval : {90u, 600u, 1800u}) {
    SessionTimer timer;
    timer.responseReceived({interval, "uac", 0, true, false});
    EXPECT_LT(timer.refreshDelayMs(), int(interval * 1000 / 2) - 5000) << interval;
    EXPECT_GT(timer.refreshDelayMs(), int(interval * 1000 / 4)) << interval;
    EXPECT_FALSE(timer.peerLate(interval * 1000)) << "we refresh, the far end is never late";
  }
  SessionTimer timer;
  timer.responseReceived({90, "uas", 0, true, false});
  EXPECT_FALSE(timer.peerLate(44999));
  EXPECT_TRUE(timer.peerLate(45000));
}

}  // namespace
