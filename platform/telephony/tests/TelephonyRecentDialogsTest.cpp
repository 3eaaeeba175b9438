// The line's memory of its calls' dialogs, on a clock of the test's own.
#include <gtest/gtest.h>

#include "platform/telephony/detail/RecentDialogs.h"

using telephony::RecentDialogs;
using namespace std::chrono_literals;

namespace {

// Value-initialized, so it is the clock's epoch; every time in these tests is an offset from it.
const RecentDialogs::Clock::time_point t0{};

TEST(TelephonyRecentDialogs, ADialogIsKnownFromItsOfferUntil32SecondsAfterItsEnd) {
  RecentDialogs dialogs;
  const quint64 call = RecentDialogs::keyOf("abc@host", "tag1");
  EXPECT_FALSE(dialogs.contains(call, t0));
  dialogs.add(call);
  // However long the call lasts.
  EXPECT_TRUE(dialogs.contains(call, t0 + 3600s));
  // Ending starts the 32 s window: 31999 ms later the dialog is still known, and at exactly 32 s
  // it is not.
  dialogs.ended(call, t0 + 3600s);
  EXPECT_TRUE(dialogs.contains(call, t0 + 3600s + 31999ms));
  EXPECT_FALSE(dialogs.contains(call, t0 + 3600s + 32s));
  // After the lookup at 32 s no entry is counted, so the expired dialog is removed, not just
  // hidden.
  EXPECT_EQ(dialogs.size(), 0u);
}

TEST(TelephonyRecentDialogs, TheDialogIsTheCallIdTogetherWithTheCallersTag) {
  struct Case {
    const char* callId;
    const char* fromTag;
    bool same;
  };
  // Each key is compared with the one added for abc@host and tag1. Only the identical pair
  // matches, and a missing part never does.
  const Case cases[] = {
      {"abc@host", "tag1", true},
      {"abc@host", "tag2", false},
      {"abd@host", "tag1", false},
      {"abc@hosttag1", "", false},  // the parts do not run into each other
      {"abc@host", nullptr, false},
      {nullptr, nullptr, false},
  };
  RecentDialogs dialogs;
  dialogs.add(RecentDialogs::keyOf("abc@host", "tag1"));
  for (const Case& c : cases)
    EXPECT_EQ(dialogs.contains(RecentDialogs::keyOf(c.callId, c.fromTag), t0), c.same)
        << (c.callId ? c.callId : "(none)") << " / " << (c.fromTag ? c.fromTag : "(none)");
}

TEST(TelephonyRecentDialogs, EndedDialogsExpireInTheOrderTheyEnded) {
  RecentDialogs dialogs;
  for (quint64 key = 1; key <= 3; ++key) dialogs.add(key);
  // Call 2 ends at t0 and call 1 ten seconds later, so they expire at 32 s and 42 s.
  dialogs.ended(2, t0);
  dialogs.ended(1, t0 + 10s);
  // Call 3 goes on.
  EXPECT_FALSE(dialogs.contains(2, t0 + 32s));
  EXPECT_TRUE(dialogs.contains(1, t0 + 32s));
  EXPECT_FALSE(dialogs.contains(1, t0 + 42s));
  EXPECT_TRUE(dialogs.contains(3, t0 + 1000s));
  EXPECT_EQ(dialogs.size(), 1u);
}

TEST(TelephonyRecentDialogs, CallsEndingFasterThanTheyExpireKeepOnlyTheNewest) {
  RecentDialogs dialogs;
  // Ten more calls than the capacity end 1 ms apart, well within 32 s. Time expires none of them,
  // so the limit drops the ten oldest, keys 1 to 10.
  const quint64 count = RecentDialogs::kCapacity + 10;
  for (quint64 key = 1; key <= count; ++key) {
    dialogs.add(key);
    dialogs.ended(key, t0 + std::chrono::milliseconds(key));
  }
  EXPECT_EQ(dialogs.size(), RecentDialogs::kCapacity);
  const auto now = t0 + std::chrono::milliseconds(count);
  EXPECT_FALSE(dialogs.contains(10, now));
  EXPECT_TRUE(dialogs.contains(11, now));
  EXPECT_TRUE(dialogs.contains(count, now));
}

TEST(TelephonyRecentDialogs, ACopyIsReportedOncePerDialog) {
  RecentDialogs dialogs;
  dialogs.add(7);
  // Only the first call for an added key returns true.
  EXPECT_TRUE(dialogs.firstCopy(7));
  EXPECT_FALSE(dialogs.firstCopy(7));
  EXPECT_FALSE(dialogs.firstCopy(8));  // not a dialog of ours
  dialogs.add(8);
  EXPECT_TRUE(dialogs.firstCopy(8));
}

}  // namespace
