// The input timer's decision per tick, and the counting it gives over a wait.
#include <gtest/gtest.h>

#include "callrunner/kernel/InputTimerRule.h"
#include "callrunner/kernel/clsFlowData.h"

namespace {

using Tick = InputTimerRule::Tick;

// One tick's inputs: the elapsed count and time-out in milliseconds, the digits so far, whether a
// prompt is still speaking (1) and whether a beep is wanted.
struct TickCase {
  const char* name;
  int counter;
  int timeout;
  const char* digits;
  int maxLength;
  int speaking;
  bool beep;
  Tick expected;
};

class CallrunnerInputTimer : public testing::TestWithParam<TickCase> {};

TEST_P(CallrunnerInputTimer, Decides) {
  const TickCase& c = GetParam();
  clsFlowData record;
  record.intTimerIntervalCounter = c.counter;
  record.lngTimeoutInterval = c.timeout;
  record.strDigitString = c.digits;
  record.bytMaxLength = static_cast<quint8>(c.maxLength);
  record.sMessageStatus = c.speaking;
  record.blnPlayBeep = c.beep;
  EXPECT_EQ(InputTimerRule::decide(record), c.expected) << c.name;
}

// Speaking restarts the count and a finished prompt asks for its beep. Digits already keyed
// suppress both. A count that has reached the time-out wins even while speaking, including a
// time-out of 0.
INSTANTIATE_TEST_SUITE_P(
    Table, CallrunnerInputTimer,
    testing::Values(TickCase{"prompt still spoken", 500, 5000, "", 1, 1, true,
                             Tick::RestartWhileSpeaking},
                    TickCase{"beep due after prompt", 500, 5000, "", 1, 0, true, Tick::PlayBeep},
                    TickCase{"waiting", 500, 5000, "", 1, 0, false, Tick::CountOn},
                    TickCase{"digits in hand: no beep", 500, 5000, "12", 4, 1, true, Tick::CountOn},
                    TickCase{"reached", 5000, 5000, "", 1, 1, true, Tick::TimeOut},
                    TickCase{"time-out 0", 0, 0, "", 1, 1, true, Tick::TimeOut}),
    [](const auto& info) {
      std::string name = info.param.name;
      // Test names may hold only letters, digits and underscores, so "digits in hand: no beep"
      // becomes digits_in_hand__no_beep.
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Simulates ticks as the line runs them: the time-out falls between TimeOut
// less one interval and TimeOut after the prompt ended.
int ticksUntilTimeOut(int timeoutSeconds, int ticksWhileSpeaking) {
  clsFlowData record;
  record.lngTimeoutInterval = timeoutSeconds * 1000;
  record.bytMaxLength = 1;
  record.sMessageStatus = 1;
  for (int tick = 1; tick < 10000; ++tick) {
    if (tick > ticksWhileSpeaking) record.sMessageStatus = 0;
    const Tick decision = InputTimerRule::decide(record);
    if (decision == Tick::TimeOut) return tick - ticksWhileSpeaking;
    // A restart zeroes the count before the usual increment, so the first silent tick starts from
    // one interval rather than from the time spent speaking.
    if (decision == Tick::RestartWhileSpeaking) record.intTimerIntervalCounter = 0;
    record.intTimerIntervalCounter += InputTimerRule::kIntervalMs;
  }
  // Reached only if 9999 ticks pass without a time-out, which the test's bounds then reject.
  return -1;
}

TEST(CallrunnerInputTimerCounting, TimesOutWithinOneIntervalOfTheTimeOutAfterThePrompt) {
  for (int seconds : {1, 5, 60, 255}) {
    // Six spoken ticks, then the silent ticks counted until the time-out, turned into
    // milliseconds.
    const int afterPromptMs = ticksUntilTimeOut(seconds, 6) * InputTimerRule::kIntervalMs;
    EXPECT_GT(afterPromptMs, seconds * 1000 - InputTimerRule::kIntervalMs) << seconds;
    EXPECT_LE(afterPromptMs, seconds * 1000 + InputTimerRule::kIntervalMs) << seconds;
  }
}

}  // namespace
