/*
 * Checks FrameBacklog through onTicks alone: each parameter case first builds up a backlog, then
 * checks one step's sent, late and skipped counts and what stays owed; the other tests drain a
 * whole stall tick by tick and check that clear drops the debt.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/telephony/media/FrameBacklog.h"

using telephony::FrameBacklog;

namespace {

struct Case {
  const char* name;
  int owedBefore;  // frames still owed from earlier ticks
  int ticks;       // ticks due at once
  // Frames sent at this step.
  int send;
  // Of those sent, how many were due at an earlier tick.
  int late;
  // Frames given up because the backlog would pass kMaxOwedFrames.
  int skipped;
  int owedAfter;
};

class FrameBacklogStep : public ::testing::TestWithParam<Case> {};

// Example, BacklogDrainsWhileNewTicksCome: 7 owed plus 1 due makes 8; 3 are sent, all late since
// the oldest go first, and 5 stay owed.
TEST_P(FrameBacklogStep, SendsOldestFirstAFewPerTickAndGivesUpOnlyBeyondTheBound) {
  const Case& c = GetParam();
  FrameBacklog backlog;
  // A stall of owedBefore + 1 ticks leaves owedBefore frames owed after the
  // tick that ends it has sent its share.
  if (c.owedBefore > 0) backlog.onTicks(c.owedBefore + FrameBacklog::kMaxFramesPerTick);
  ASSERT_EQ(backlog.owed(), c.owedBefore);
  const FrameBacklog::Step step = backlog.onTicks(c.ticks);
  EXPECT_EQ(step.send, c.send);
  EXPECT_EQ(step.late, c.late);
  EXPECT_EQ(step.skipped, c.skipped);
  EXPECT_EQ(backlog.owed(), c.owedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, FrameBacklogStep,
    ::testing::Values(Case{"OnTime", 0, 1, 1, 0, 0, 0}, Case{"NoTick", 0, 0, 0, 0, 0, 0},
                      Case{"OneTickLate", 0, 2, 2, 1, 0, 0},
                      Case{"CatchUpFillsTheTick", 0, 3, 3, 2, 0, 0},
                      Case{"StallLeavesABacklog", 0, 10, 3, 3, 0, 7},
                      Case{"BacklogDrainsWhileNewTicksCome", 7, 1, 3, 3, 0, 5},
                      Case{"LastOfTheBacklogGoesWithTheFrameDueNow", 2, 1, 3, 2, 0, 0},
                      Case{"OneSecondIsKeptWhole", 0, FrameBacklog::kMaxOwedFrames, 3, 3, 0,
                           FrameBacklog::kMaxOwedFrames - 3},
                      Case{"LongerStallGivesUpTheOldest", 0, FrameBacklog::kMaxOwedFrames + 250,
                           3, 3, 250, FrameBacklog::kMaxOwedFrames - 3},
                      Case{"FullBacklogGivesUpWhatComesOnTop", FrameBacklog::kMaxOwedFrames - 3,
                           10, 3, 3, 7, FrameBacklog::kMaxOwedFrames - 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameBacklog, EveryFrameOfAStallWithinTheBoundIsSentAndOnlyTheNewestOnTime) {
  for (const int stall : {2, 17, FrameBacklog::kMaxOwedFrames}) {
    SCOPED_TRACE(stall);
    FrameBacklog backlog;
    int sent = 0;
    int late = 0;
    int ticks = 0;
    // Example, stall 17: the first step sends 3 and leaves 14; each later tick adds one and sends
    // 3, so seven more empty it, giving 8 ticks, 24 sent and 23 late.
    for (FrameBacklog::Step step = backlog.onTicks(stall);; step = backlog.onTicks(1)) {
      ticks += step.send > 0 ? 1 : 0;
      sent += step.send;
      late += step.late;
      EXPECT_EQ(step.skipped, 0);
      EXPECT_LE(step.send, FrameBacklog::kMaxFramesPerTick);
      if (backlog.owed() == 0) break;
    }
    // The stall's frames plus one per tick while it drained.
    EXPECT_EQ(sent, stall + ticks - 1);
    // All but the one due at the tick that emptied the backlog.
    EXPECT_EQ(late, sent - 1);
  }
}

TEST(FrameBacklog, ClearForgetsWhatWasOwed) {
  FrameBacklog backlog;
  // Twenty ticks at once leave frames owed; after clear the next tick sends only its own frame, on
  // time.
  backlog.onTicks(20);
  backlog.clear();
  const FrameBacklog::Step step = backlog.onTicks(1);
  EXPECT_EQ(step.send, 1);
  EXPECT_EQ(step.late, 0);
}

}  // namespace
