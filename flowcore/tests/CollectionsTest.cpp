// Bags, nodes, scripts and script sets: lookups without regard to case,
// positions, failures on duplicates, order, and shared nodes.
#include <gtest/gtest.h>

#include "flowcore/FlowcoreError.h"
#include "flowcore/modules/clsDigitClass.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/script/clsModules.h"
#include "flowcore/modules/clsNumberClass.h"
#include "flowcore/modules/clsPlayClass.h"
#include "flowcore/script/colIVRS.h"
#include "flowcore/script/colLinedeckS.h"

using namespace flowcore;

// Bag positions are 1-based: position 3 is the third property, and 0 or Count()+1 throws instead
// of returning null as script lookups do.
TEST(FlowcoreCollections, BagFindsItemsByNameInAnyCaseAndByPosition) {
  clsNumberClass number;
  EXPECT_EQ(number.Properties().Item("ontimeout").Name(), "OnTimeOut");
  clsPlayClass play;
  const colProperty& bag = play.Properties();
  EXPECT_EQ(bag.Count(), 10);
  EXPECT_EQ(bag.Item(3).Name(), "NextModule");
  EXPECT_THROW(bag.Item("NoSuchProperty"), FlowcoreError);
  EXPECT_THROW(bag.Item(0), FlowcoreError);
  EXPECT_THROW(bag.Item(bag.Count() + 1), FlowcoreError);
}

TEST(FlowcoreCollections, BagItemsAreTheObjectsOwnValues) {
  clsPlayClass play;
  // Writing through the bag changes what the typed getter returns, and the typed setter changes
  // the bag entry, so both views share one storage.
  play.Properties().Item("nextmodule").setValue(QString("[Menu]"));
  EXPECT_EQ(play.NextModule(), "[Menu]");
  play.setNextModule("[Other]");
  EXPECT_EQ(play.Properties().Item("NextModule").Value().toString(), "[Other]");
}

TEST(FlowcoreCollections, NodeHoldsNameAndKindInItsOwnBag) {
  clsModules node;
  EXPECT_EQ(node.Properties().Count(), 2);
  EXPECT_EQ(node.Properties().Item(1).Name(), "ModuleName");
  // The kind entry carries code 17, the ptUnsignedByte of the node constructor, yet holds an Int
  // QVariant.
  EXPECT_EQ(node.Properties().Item(2).PropType(), 17);
  EXPECT_EQ(node.Properties().Item(2).Value().typeId(), QMetaType::Int);
  node.setModuleType(mtPlayClass);
  EXPECT_EQ(node.getModule(), nullptr);  // setting the kind creates nothing
  node.initClass(mtDigitClass);
  ASSERT_NE(std::dynamic_pointer_cast<clsDigitClass>(node.getModule()), nullptr);
  // Marking the old object shows that the next initClass builds a fresh object rather than
  // retyping the old one, since Description comes back empty.
  node.getModule()->setDescription("old");
  node.initClass(mtPlayClass);
  ASSERT_NE(std::dynamic_pointer_cast<clsPlayClass>(node.getModule()), nullptr);
  EXPECT_EQ(node.getModule()->Description(), "");
  node.initClass(mtNothing);  // no class: keeps the object it had
  EXPECT_EQ(node.ModuleType(), mtNothing);
  EXPECT_NE(std::dynamic_pointer_cast<clsPlayClass>(node.getModule()), nullptr);
}

TEST(FlowcoreCollections, ScriptLooksUpWithoutCaseAndAnswersNullForMissing) {
  colIVRS script;
  script.Add("[Connected]", mtConnected);
  script.Add("[End Call]", mtTerminate);
  ASSERT_NE(script.Item("[connected]"), nullptr);
  EXPECT_EQ(script.Item("[connected]")->ModuleName(), "[Connected]");
  EXPECT_EQ(script.Item("Missing"), nullptr);
  // Script positions are 1-based as well, but an out-of-range position gives nullptr; only Remove
  // throws.
  EXPECT_EQ(script.Item(0), nullptr);
  EXPECT_EQ(script.Item(script.Count() + 1), nullptr);
  EXPECT_EQ(script.Item(2)->ModuleName(), "[End Call]");
  EXPECT_THROW(script.Remove("Missing"), FlowcoreError);
  EXPECT_THROW(script.Remove(3), FlowcoreError);
  // Removal matches the key in any letter case.
  script.Remove("[END CALL]");
  EXPECT_EQ(script.Count(), 1);
  EXPECT_EQ(script.Item("[End Call]"), nullptr);
}

TEST(FlowcoreCollections, DuplicateNamesInOtherCaseFailAndKeepTheFirst) {
  colIVRS script;
  script.Add("Menu", mtDigitClass);
  // A name that differs only in case throws, and the first node keeps its place and its kind.
  EXPECT_THROW(script.Add("MENU", mtPlayClass), FlowcoreError);
  EXPECT_EQ(script.Count(), 1);
  EXPECT_EQ(script.Item("menu")->ModuleType(), mtDigitClass);
  auto other = std::make_shared<clsModules>();
  // AddModule keys by the node's current name, so a name set before adding collides in the same
  // way.
  other->setModuleName("mEnU");
  EXPECT_THROW(script.AddModule(other), FlowcoreError);
  EXPECT_EQ(script.Count(), 1);
}

TEST(FlowcoreCollections, ScriptKeepsOrderKeysAndSharedNodes) {
  colIVRS script;
  const QStringList names{"Zeta", "Alpha", "Mid"};
  std::vector<std::shared_ptr<clsModules>> boxes;  // as a designer's boxes hold their nodes
  for (const QString& name : names) {
    auto node = std::make_shared<clsModules>();
    node->setModuleName(name);
    node->initClass(mtPlayClass);
    script.AddModule(node);
    boxes.push_back(node);
  }
  QStringList walked;
  for (const auto& node : script) walked << node->ModuleName();
  EXPECT_EQ(walked, names);
  // Renaming a node after it was added does not rekey it; lookups still use the name it was added
  // under.
  boxes[0]->setModuleName("Renamed");
  EXPECT_EQ(script.Item("Zeta"), boxes[0]);  // the key stays
  EXPECT_EQ(script.Item("Renamed"), nullptr);
  // The script and the boxes hold the same node objects, so an edit through one is seen through
  // the other.
  boxes[1]->getModule()->setDescription("edited in the box");
  EXPECT_EQ(script.Item("alpha")->getModule()->Description(), "edited in the box");
}

TEST(FlowcoreCollections, ScriptSetKeepsTheFirstScriptAndTheLastName) {
  colLinedeckS set;
  auto first = std::make_shared<colIVRS>();
  set.AddCollection(first, "Main.qvs");
  auto added = set.Add("Linked.qvs");
  EXPECT_EQ(set.ScriptName(), "Linked.qvs");
  // The failed add still sets ScriptName to the rejected name, while Count stays 2 and "main.qvs"
  // still finds the first script.
  EXPECT_THROW(set.AddCollection(std::make_shared<colIVRS>(), "MAIN.QVS"), FlowcoreError);
  EXPECT_EQ(set.ScriptName(), "MAIN.QVS");
  EXPECT_EQ(set.Count(), 2);
  EXPECT_EQ(set.Item("main.qvs"), first);
  EXPECT_EQ(set.Item(2), added);
  EXPECT_EQ(set.Item(3), nullptr);
  EXPECT_EQ(set.Item("Other.qvs"), nullptr);
}

TEST(FlowcoreCollections, ReservedNamesAndExtension) {
  // Pins the exact reserved module names and the script extension, letter case included.
  EXPECT_EQ(clsGeneral::STATE_CONNECTED(), "[Connected]");
  EXPECT_EQ(clsGeneral::STATE_END(), "[End Call]");
  EXPECT_EQ(clsGeneral::COMMON_NAME(), "[LinkScript]");
  EXPECT_EQ(clsGeneral::VexaScriptExt(), ".qvs");
}
