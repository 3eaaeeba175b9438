// The one description of the module kinds against the classes it creates:
// every kind's number finds it, its class holds each link it names in that
// exact spelling, the link table follows it, and numbers no kind has find
// nothing.
#include <gtest/gtest.h>

#include <QSet>

#include "flowcore/modules/ModuleKinds.h"
#include "flowcore/modules/ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/clsModules.h"

using namespace flowcore;

TEST(FlowcoreModuleKinds, EachKindCreatesItsClassHoldingItsLinksAsSpelled) {
  QSet<int> numbers;
  for (const ModuleKind& kind : ModuleKinds::all()) {
    SCOPED_TRACE(kind.type);
    EXPECT_FALSE(numbers.contains(kind.type)) << "a kind number described twice";
    numbers.insert(kind.type);
    EXPECT_EQ(ModuleKinds::find(kind.type), &kind);

    clsModules node;
    node.initClass(kind.type);
    const auto module = node.getModule();
    ASSERT_NE(module, nullptr);
    QStringList names;
    for (const VexaProperty& property : module->Properties()) names << property.Name();
    QStringList links;
    for (const QLatin1String link : kind.links) {
      links << link;
      // Exact case: the bag forgives another spelling, a file written from
      // the description must not need it.
      EXPECT_TRUE(names.contains(QString(link), Qt::CaseSensitive)) << link.data();
    }
    EXPECT_EQ(ModuleLinks::linkProperties(kind.type), links);
  }
  // Every kind a script may hold as a box, and the script-wide module.
  for (int type = mtTerminate; type <= mtCondition; ++type) EXPECT_TRUE(numbers.contains(type));
  EXPECT_TRUE(numbers.contains(mtCommon));
}

TEST(FlowcoreModuleKinds, NumbersWithoutAKindFindNothing) {
  for (const int type : {-1, mtCondition + 1, 97, int(mtNothing), 255}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(ModuleKinds::find(type), nullptr);
    EXPECT_TRUE(ModuleLinks::linkProperties(type).isEmpty());
    clsModules node;
    node.initClass(static_cast<VexaModuleType>(type));
    EXPECT_EQ(node.getModule(), nullptr);
  }
}

TEST(FlowcoreModuleKinds, TheToolboxAndTheBoxesComeFromTheDescription) {
  QList<int> toolbox;
  for (const ModuleKind& kind : ModuleKinds::all()) {
    SCOPED_TRACE(kind.type);
    // A kind the toolbox places is a box with a dialog the author edits it in.
    if (kind.toolboxPosition == 0) {
      EXPECT_TRUE(kind.toolboxTip.isEmpty());
      continue;
    }
    EXPECT_FALSE(kind.toolboxTip.isEmpty());
    EXPECT_TRUE(kind.shownAsBox);
    EXPECT_TRUE(kind.hasDialog);
    toolbox << kind.toolboxPosition;
  }
  std::sort(toolbox.begin(), toolbox.end());
  QList<int> expected;
  for (int position = 1; position <= toolbox.size(); ++position) expected << position;
  EXPECT_EQ(toolbox, expected) << "the toolbox positions run 1, 2, 3, ... without a gap";
  // The start and end modules are boxes every script has, never placed.
  for (const int type : {mtConnected, mtTerminate}) {
    EXPECT_TRUE(ModuleKinds::find(type)->shownAsBox);
    EXPECT_EQ(ModuleKinds::find(type)->toolboxPosition, 0);
  }
  EXPECT_FALSE(ModuleKinds::find(mtCommon)->shownAsBox);
}
