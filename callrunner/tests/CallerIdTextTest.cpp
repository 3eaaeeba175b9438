#include <gtest/gtest.h>

#include "callrunner/CallerIdText.h"

TEST(CallrunnerCallerId, WholeNumbersLoseLeadingZerosOtherTextStays) {
  const std::pair<const char*, const char*> cases[] = {
      {"0123", "123"},    {"5551234", "5551234"}, {"000", "0"},           {"", ""},
      {"alice", "alice"}, {"12a", "12a"},         {"+4930123", "4930123"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(CallerIdText::format(in), out) << in;
}
