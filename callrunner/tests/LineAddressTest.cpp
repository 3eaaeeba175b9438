// The line's count of an offered call's rings and the ring it answers on.
#include <gtest/gtest.h>

#include <QString>

#include "callrunner/line/LineAddress.h"
#include "callrunner/line/LineStatusRow.h"
#include "lineconf/clsLog.h"

namespace {

// events: 'r' a ring, 'o' a new call offered, a digit the console's Rings
// changed to that number. answers: per ring, 'A' when the line answers on it.
struct RingCase {
  const char* name;
  int rings;
  const char* events;
  const char* answers;
};

class CallrunnerLineRings : public testing::TestWithParam<RingCase> {};

TEST_P(CallrunnerLineRings, AnswersOnlyOnTheRingTheSettingsName) {
  const RingCase& c = GetParam();
  lineconf::clsLog log;
  LineStatusRow row(nullptr);
  LineAddress line(log, row);
  remote::RemoteLineSettings settings;
  settings.Rings = c.rings;
  line.setSettings(settings);
  QString answers;
  for (const char* event = c.events; *event; ++event) {
    if (*event == 'r') {
      answers += line.countRing() ? u'A' : u'.';
    } else if (*event == 'o') {
      line.resetRingCount();
    } else {
      settings.Rings = *event - '0';
      line.setSettings(settings);
    }
  }
  EXPECT_EQ(answers.toStdString(), c.answers) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallrunnerLineRings,
    testing::Values(RingCase{"one ring answers at once", 1, "r", "A"},
                    RingCase{"two rings answer on the second only", 2, "rrr", ".A."},
                    RingCase{"five rings", 5, "rrrrrr", "....A."},
                    RingCase{"no rings never answer", 0, "rrrr", "...."},
                    RingCase{"each offered call counts from zero", 2, "rrorr", ".A.A"},
                    RingCase{"rings raised while ringing answer at the new count", 2, "r4rrr",
                             "...A"},
                    RingCase{"rings lowered below the count while ringing never answer", 3,
                             "rr1rr", "...."}));

}  // namespace
