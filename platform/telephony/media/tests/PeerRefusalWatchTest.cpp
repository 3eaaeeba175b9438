/*
 * Drives a PeerRefusalWatch through scripted timelines of refusals, peer packets and resets. For
 * every refusal it records whether onRefused reported the far end gone, then compares that string
 * with the expected one. The cases expect a report only once refusals have lasted 5000 ms, a fresh
 * span after a peer packet or a reset, and at most one report per span.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/telephony/media/PeerRefusalWatch.h"

using telephony::PeerRefusalWatch;
using namespace std::chrono_literals;

namespace {

// What happens to the watch, in order, at milliseconds from the start:
// "r" a refusal, "p" a packet from the peer, "n" a new peer.
struct Step {
  int atMs;
  char what;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::string reports;  // "1" for each refusal reported as gone, "0" otherwise
};

class PeerRefusalWatchCases : public ::testing::TestWithParam<Case> {};

TEST_P(PeerRefusalWatchCases, ReportsAFarEndGoneOnlyAfterLastingRefusals) {
  PeerRefusalWatch watch;
  // Offset from the clock's epoch so no step falls on a default-constructed time point.
  const auto start = PeerRefusalWatch::Clock::time_point{} + 1h;
  std::string reports;
  for (const Step& step : GetParam().steps) {
    const auto now = start + std::chrono::milliseconds(step.atMs);
    if (step.what == 'r') reports += watch.onRefused(now) ? '1' : '0';
    if (step.what == 'p') watch.onPeerPacket();
    if (step.what == 'n') watch.reset();
  }
  EXPECT_EQ(reports, GetParam().reports);
}

// In the span case, the refusal at 5000 comes 5000 ms after the first and reports; the span then
// restarts at 6000, so 11000 reports but 10999 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeerRefusalWatchCases,
    ::testing::Values(
        Case{"OneRefusal", {{0, 'r'}}, "0"},
        Case{"RefusalsShorterThanTheSpan", {{0, 'r'}, {2000, 'r'}, {4999, 'r'}}, "000"},
        Case{"RefusalsLastingTheSpanReportOncePerSpan",
             {{0, 'r'}, {1000, 'r'}, {5000, 'r'}, {6000, 'r'}, {10999, 'r'}, {11000, 'r'},
              {60000, 'r'}},
             "0010010"},
        Case{"APacketFromThePeerStartsTheSpanAgain",
             {{0, 'r'}, {4000, 'r'}, {4500, 'p'}, {5000, 'r'}, {9000, 'r'}, {10000, 'r'}},
             "00001"},
        Case{"ANewPeerIsWatchedAfresh",
             {{0, 'r'}, {5000, 'r'}, {5100, 'n'}, {6000, 'r'}, {11000, 'r'}},
             "0101"},
        Case{"SparseRefusalsAsRateLimitedIcmpArrives", {{0, 'r'}, {3000, 'r'}, {6000, 'r'}},
             "001"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
