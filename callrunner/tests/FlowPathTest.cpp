// The flow path of a call, built the way the interpreter builds it.
#include <gtest/gtest.h>

#include "callrunner/kernel/FlowPath.h"

// Entries after the first get two blanks before them. A suffix follows its entry directly: a menu
// key as " : Selected : 2" and a number input as " : 1234".
TEST(CallrunnerFlowPath, JoinsEntriesWithTwoBlanksAndKindSuffixes) {
  QString path;
  FlowPath::beginEntry(path, "[Connected]");
  FlowPath::beginEntry(path, "[Welcome]");
  FlowPath::beginEntry(path, "[Menu]");
  FlowPath::appendSuffix(path, FlowPath::digitMenuSuffix("2"));
  FlowPath::beginEntry(path, "[Account]");
  FlowPath::appendSuffix(path, FlowPath::numberInputSuffix("1234"));
  FlowPath::beginEntry(path, "[End Call]");
  EXPECT_EQ(path, "[Connected]  [Welcome]  [Menu] : Selected : 2  [Account] : 1234  [End Call]");
}

TEST(CallrunnerFlowPath, EntriesWithoutModuleOrKeyAndRecordings) {
  QString path;
  FlowPath::beginEntry(path, "[Menu]");
  // An empty key still writes the Selected label, and suffixes pile onto the same entry in the
  // order they are appended.
  FlowPath::appendSuffix(path, FlowPath::digitMenuSuffix(""));
  FlowPath::appendSuffix(path, FlowPath::recordedSuffix("/rec/a.wav"));
  // The entry without a module shows as " End Call " after its two blanks.
  FlowPath::beginEntry(path, FlowPath::noModuleEntry());
  FlowPath::appendSuffix(path, FlowPath::openScriptSuffix("b.qvs"));
  EXPECT_EQ(path,
            "[Menu] : Selected :  : Message Recorded : /rec/a.wav   End Call  : Script :b.qvs");
}
