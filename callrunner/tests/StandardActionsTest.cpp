// The call server's actions against the one description of the module
// kinds: every kind a script shows as a box has its action, and nothing
// else has one (a number without a kind, the script-wide module).
#include <gtest/gtest.h>

#include "callrunner/actions/StandardActions.h"
#include "flowcore/modules/ModuleKinds.h"

TEST(StandardActions, EveryKindShownAsABoxAndNothingElseHasAnAction) {
  for (int type = -1; type <= 256; ++type) {
    const flowcore::ModuleKind* kind = flowcore::ModuleKinds::find(type);
    const bool runs = kind && kind->shownAsBox;
    EXPECT_EQ(StandardActions::table().find(type) != nullptr, runs) << "kind " << type;
  }
}

TEST(StandardActions, OnlyTheEndModuleEndsTheCall) {
  for (const flowcore::ModuleKind& kind : flowcore::ModuleKinds::all()) {
    const ModuleAction* action = StandardActions::table().find(kind.type);
    if (!action) continue;
    EXPECT_EQ(action->endsCall(), kind.type == flowcore::mtTerminate) << "kind " << kind.type;
  }
}
