#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/telephony/media/TickSchedule.h"

using telephony::TickSchedule;

namespace {

// "slot:ticks" for each visit, in order.
std::string advance(TickSchedule& schedule, std::uint64_t beats) {
  std::string visits;
  schedule.advance(beats, [&](int slot, int ticks) {
    visits += std::to_string(slot) + ":" + std::to_string(ticks) + " ";
  });
  return visits;
}

struct Case {
  const char* name;
  std::uint64_t beatsBefore;  // where the clock stands
  std::uint64_t beats;        // expirations read at once
  std::string visits;
};

class TickScheduleAdvance : public ::testing::TestWithParam<Case> {};

TEST_P(TickScheduleAdvance, VisitsEachSlotAsOftenAsItCameDue) {
  TickSchedule schedule;
  advance(schedule, GetParam().beatsBefore);
  EXPECT_EQ(advance(schedule, GetParam().beats), GetParam().visits);
}

INSTANTIATE_TEST_SUITE_P(
    Beats, TickScheduleAdvance,
    ::testing::Values(
        Case{"FirstBeat", 0, 1, "0:1 "}, Case{"NextBeat", 7, 1, "7:1 "},
        Case{"LastSlotThenWrap", 19, 2, "19:1 0:1 "},
        Case{"LateWakeCoversSeveral", 18, 4, "18:1 19:1 0:1 1:1 "},
        Case{"WholePeriodOnceEach", 5, 20,
             "5:1 6:1 7:1 8:1 9:1 10:1 11:1 12:1 13:1 14:1 15:1 16:1 17:1 18:1 19:1 0:1 1:1 2:1 "
             "3:1 4:1 "},
        Case{"LongStallCountsMissedTicks", 3, 41,
             "3:3 4:2 5:2 6:2 7:2 8:2 9:2 10:2 11:2 12:2 13:2 14:2 15:2 16:2 17:2 18:2 19:2 0:2 "
             "1:2 2:2 "},
        Case{"NoBeatVisitsNothing", 4, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TickSchedule, EverySlotIsDueOncePer20Beats) {
  TickSchedule schedule;
  std::vector<int> ticks(TickSchedule::kSlots, 0);
  for (int beat = 0; beat < 20 * 50; ++beat)
    schedule.advance(1, [&](int slot, int count) { ticks[slot] += count; });
  EXPECT_EQ(ticks, std::vector<int>(TickSchedule::kSlots, 50));
}

TEST(TickSchedule, JoiningStreamsSpreadEvenlyAndRefillFreedSlots) {
  TickSchedule schedule;
  std::vector<int> slots;
  for (int i = 0; i < 2 * TickSchedule::kSlots; ++i) {
    slots.push_back(schedule.quietestSlot());
    schedule.join(slots.back());
  }
  for (int i = 0; i < TickSchedule::kSlots; ++i) {
    EXPECT_EQ(slots[i], i);
    EXPECT_EQ(slots[i + TickSchedule::kSlots], i);
  }
  schedule.leave(13);
  schedule.leave(13);
  EXPECT_EQ(schedule.quietestSlot(), 13);
}

// Streams fill a slot to its share before another slot (another wake-up
// of the clock) is taken, the one farthest from the busy slots, so that
// the bursts of sends lie apart; a slot with room is refilled first, the
// fullest such one; past every slot's share they spread as before.
TEST(TickSchedule, JoiningStreamsFillASlotToItsShareBeforeTheNext) {
  constexpr int kShare = 3;
  TickSchedule schedule;
  auto joinOne = [&] {
    const int slot = schedule.slotToJoin(kShare);
    schedule.join(slot);
    return slot;
  };
  std::vector<int> slots;
  for (int i = 0; i < 5; ++i) slots.push_back(joinOne());
  EXPECT_EQ(slots, (std::vector<int>{0, 0, 0, 10, 10}));
  schedule.leave(0);
  schedule.leave(0);
  // Slot 10 holds two, slot 0 one: the fuller one with room first.
  EXPECT_EQ(joinOne(), 10);
  EXPECT_EQ(joinOne(), 0);
  EXPECT_EQ(joinOne(), 0);
  // Both full: halfway between them.
  EXPECT_EQ(joinOne(), 5);

  TickSchedule full;
  for (int i = 0; i < TickSchedule::kSlots; ++i) full.join(i);
  EXPECT_EQ(full.slotToJoin(1), 0);
  full.join(0);
  EXPECT_EQ(full.slotToJoin(1), 1);
}

// Each new slot halves the largest stretch of the period without sends.
TEST(TickSchedule, NewSlotsLieAsFarApartAsThePeriodAllows) {
  TickSchedule schedule;
  std::vector<int> slots;
  for (int i = 0; i < 4; ++i) {
    slots.push_back(schedule.slotToJoin(1));
    schedule.join(slots.back());
  }
  EXPECT_EQ(slots, (std::vector<int>{0, 10, 5, 15}));
}

struct NextCase {
  const char* name;
  std::uint64_t beatsBefore;
  std::vector<int> busySlots;
  int ahead;
};

class TickScheduleNext : public ::testing::TestWithParam<NextCase> {};

// Beat n (from 1) is due for slot (n - 1) mod 20.
TEST_P(TickScheduleNext, FindsTheNextBeatOfABusySlot) {
  TickSchedule schedule;
  advance(schedule, GetParam().beatsBefore);
  const std::vector<int>& busy = GetParam().busySlots;
  EXPECT_EQ(schedule.beatsUntilNext([&](int slot) {
    return std::find(busy.begin(), busy.end(), slot) != busy.end();
  }),
            GetParam().ahead);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, TickScheduleNext,
    ::testing::Values(NextCase{"FirstBeat", 0, {0}, 1}, NextCase{"LaterInThePeriod", 0, {5}, 6},
                      NextCase{"SameSlotAPeriodOn", 1, {0}, 20},
                      NextCase{"WrapsToTheNextPeriod", 18, {2}, 5},
                      NextCase{"NearestOfSeveral", 7, {3, 9, 15}, 3},
                      NextCase{"NoBusySlot", 4, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
