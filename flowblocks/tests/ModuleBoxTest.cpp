// The module box: what it shows per kind, its two layouts, adopting a node,
// and the signals raised by the mouse, the keys and the right-button menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "Screenshot.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/frmImage.h"
#include "flowcore/modules/ModuleKinds.h"
#include "flowcore/script/clsModules.h"

using flowcore::VexaModuleType;

// Lets gtest show a QString in a failure message as quoted text.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Finds a child of the box by object name. When no child has that name it records a non-fatal
// failure naming the child and returns null.
template <typename T>
T* part(VexaModule& box, const char* name) {
  T* found = box.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// ---- what a new box shows per kind ---------------------------------------

struct KindCase {
  int kind;
  const char* caption;
  const char* description;
  const char* icon;
};

// Each kind's expected caption, description and icon after init with the number "2". Kinds 0 and 1
// show the number alone, while every other kind puts a word in front of it. Some kinds share an
// icon, such as 1 and 10, or 2 and 3.
const KindCase kKinds[] = {
    {0, "2", "Hangup the call", "imgEndCall"},
    {1, "2", "IVR Flow Starts from here.", "imgConnect"},
    {2, "Timeout 2", "Play Message, in case of user did not dial in time limit", "imgPlayMessage"},
    {3, "Play 2", "Play a sound file.", "imgPlayMessage"},
    {4, "getDigit 2", "Play a sound file, then wait for a single digit.", "imgGetDigit"},
    {5, "getNumber 2", "Play a sound file, then wait for a sequence of numbers.",
     "imgNumberBuffer"},
    {6, "Transfer 2", "Transfer call to selected extension.", "imgTransfer"},
    {7, "Recording 2", "Record user message", "imgRecording"},
    {8, "Database Query 2", "Search, update or insert the data.", "imgQuery"},
    {9, "E-Mail 2", "E-Mail your massage", "imgEMail"},
    {10, "Fax 2", "Send Fax ", "imgConnect"},
    {11, "Applcation 2", "Run other application ", "imgExecApp"},
    {12, "Script 2", "Start Other Vexa IVR Script", "imgOpenScript"},
    {13, "Condition 2", "Apply Condition", "imgCondition"},
};

class FlowblocksBoxKind : public ::testing::TestWithParam<KindCase> {};

// A new box already starts compact, so init raises no ModeChange but does raise Change once. The
// compact size is 930 x 360 twips, which is 62 x 24 pixels. Both the icon and the band take the
// caption as their tooltip.
TEST_P(FlowblocksBoxKind, InitNamesBoxAndNodeAndLaysOutCompact) {
  const KindCase& c = GetParam();
  VexaModule box;
  QSignalSpy modeChanges(&box, &VexaModule::ModeChange);
  QSignalSpy changes(&box, &VexaModule::Change);
  box.init(VexaModuleType(c.kind), QStringLiteral("2"));

  EXPECT_EQ(box.Caption(), QString::fromLatin1(c.caption));
  EXPECT_EQ(box.Text(), QString::fromLatin1(c.description));
  EXPECT_EQ(box.iconName(), QString::fromLatin1(c.icon));
  EXPECT_FALSE(part<QLabel>(box, "imgLogo")->pixmap().isNull());
  EXPECT_EQ(part<QLabel>(box, "imgLogo")->toolTip(), box.Caption());
  EXPECT_EQ(part<QWidget>(box, "Picture1")->toolTip(), box.Caption());
  ASSERT_NE(box.ModuleClass(), nullptr);
  EXPECT_EQ(box.ModuleClass()->ModuleName(), box.Caption());
  EXPECT_EQ(box.ModuleClass()->ModuleType(), c.kind);
  EXPECT_NE(box.ModuleClass()->getModule(), nullptr);
  EXPECT_EQ(box.ModuleType(), c.kind);
  EXPECT_TRUE(box.Compact());
  EXPECT_FLOAT_EQ(box.Width(), 930);
  EXPECT_FLOAT_EQ(box.Height(), 360);
  EXPECT_EQ(box.size(), QSize(62, 24));
  EXPECT_EQ(modeChanges.count(), 0);
  EXPECT_EQ(changes.count(), 1);
}

// Gives each case the name Kind0 to Kind13, after the kind number.
INSTANTIATE_TEST_SUITE_P(EveryKind, FlowblocksBoxKind, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

// A kind described for boxes that lacks its icon would show an empty box.
TEST(FlowblocksBox, EveryKindShownAsABoxHasAnIconAndNoOtherKindHasOne) {
  // For every known kind, an icon name exists exactly when the kind is shown as a box, and that
  // icon's image loads.
  for (const flowcore::ModuleKind& kind : flowcore::ModuleKinds::all()) {
    SCOPED_TRACE(kind.type);
    const QString icon = frmImage::iconNameForKind(kind.type);
    EXPECT_EQ(!icon.isEmpty(), kind.shownAsBox);
    if (kind.shownAsBox) {
      EXPECT_FALSE(frmImage::image(icon).isNull());
    }
  }
}

TEST(FlowblocksBox, InitWithUnknownKindKeepsCaptionTextAndIcon) {
  VexaModule box;
  box.init(flowcore::mtPlayClass, QStringLiteral("4"));
  // mtCommon is not described for boxes, so this second init changes only ModuleType. The caption,
  // text, icon and node name stay as the first init left them.
  box.init(flowcore::mtCommon, QStringLiteral("9"));
  EXPECT_EQ(box.Caption(), "Play 4");
  EXPECT_EQ(box.Text(), "Play a sound file.");
  EXPECT_EQ(box.iconName(), "imgPlayMessage");
  EXPECT_EQ(box.ModuleClass()->ModuleName(), "Play 4");
  EXPECT_EQ(box.ModuleType(), flowcore::mtCommon);
}

// A box with no init shows the caption Label1 and an empty text, and it has no node yet.
TEST(FlowblocksBox, NewBoxIsCompactLabel1WithBoldNameAndNoMarker) {
  VexaModule box;
  EXPECT_TRUE(box.Compact());
  EXPECT_EQ(box.Caption(), "Label1");
  EXPECT_EQ(box.Text(), "");
  EXPECT_EQ(box.ModuleClass(), nullptr);
  EXPECT_TRUE(part<QLabel>(box, "lblModuleName")->font().bold());
  EXPECT_FALSE(box.focusMarkerVisible());
  EXPECT_EQ(box.BorderStyle(), 1);
}

// ---- layouts -------------------------------------------------------------

TEST(FlowblocksBox, LayoutsSetSizesAndVisibleParts) {
  VexaModule box;
  box.init(flowcore::mtPlayClass, QStringLiteral("2"));
  QSignalSpy modeChanges(&box, &VexaModule::ModeChange);

  // Full mode is 2310 x 1170 twips, which is 154 x 78 pixels. The band stays 25 pixels high in
  // both layouts and takes the box's width, 154 or 62.
  box.ShowfullMode();
  EXPECT_FALSE(box.Compact());
  EXPECT_FLOAT_EQ(box.Width(), 2310);
  EXPECT_FLOAT_EQ(box.Height(), 1170);
  EXPECT_EQ(box.size(), QSize(154, 78));
  EXPECT_EQ(part<QWidget>(box, "Picture1")->size(), QSize(154, 25));
  EXPECT_FALSE(part<QWidget>(box, "imgShowFull")->isVisibleTo(&box));
  EXPECT_TRUE(part<QWidget>(box, "imgShowCompact")->isVisibleTo(&box));
  EXPECT_TRUE(part<QWidget>(box, "lblModuleName")->isVisibleTo(&box));
  EXPECT_TRUE(part<QWidget>(box, "txtDescription")->isVisibleTo(&box));
  box.ShowfullMode();
  // The second ShowfullMode raised nothing, so ModeChange fires only when the layout actually
  // switches. Likewise the two compact calls add just one more.
  EXPECT_EQ(modeChanges.count(), 1);

  box.ShowCompactMode();
  box.ShowCompactMode();
  EXPECT_EQ(modeChanges.count(), 2);
  EXPECT_EQ(box.size(), QSize(62, 24));
  EXPECT_EQ(part<QWidget>(box, "Picture1")->size(), QSize(62, 25));
  EXPECT_TRUE(part<QWidget>(box, "imgShowFull")->isVisibleTo(&box));
  EXPECT_FALSE(part<QWidget>(box, "imgShowCompact")->isVisibleTo(&box));
  EXPECT_FALSE(part<QWidget>(box, "lblModuleName")->isVisibleTo(&box));
  EXPECT_FALSE(part<QWidget>(box, "txtDescription")->isVisibleTo(&box));
}

// ---- adopting a node -------------------------------------------------------

struct AdoptCase {
  const char* name;
  QVariant compact;
  bool expectCompact;
  int expectModeChanges;  // from a new box, which starts compact
};

// The box stays compact only when the Compact property is the boolean true or the text "True".
// false, "False", an empty value and any other text all switch it to full mode, raising ModeChange
// once.
const AdoptCase kAdoptCases[] = {
    {"CompactTrue", QVariant(true), true, 0},
    {"CompactFalse", QVariant(false), false, 1},
    {"CompactTextTrue", QVariant(QStringLiteral("True")), true, 0},
    {"CompactTextFalse", QVariant(QStringLiteral("False")), false, 1},
    {"CompactEmpty", QVariant(), false, 1},
    {"CompactNotATruthValue", QVariant(QStringLiteral("perhaps")), false, 1},
};

class FlowblocksBoxAdopt : public ::testing::TestWithParam<AdoptCase> {};

// initClass takes the kind, name and description from the node, picks the icon from the kind, and
// raises Change once. Width then shows which layout the Compact property chose: 930 compact or
// 2310 full.
TEST_P(FlowblocksBoxAdopt, ShowsNodeNameDescriptionAndMode) {
  const AdoptCase& c = GetParam();
  auto node = std::make_shared<flowcore::clsModules>();
  node->initClass(flowcore::mtDigitClass);
  node->setModuleName(QStringLiteral("Main Menu"));
  node->getModule()->setDescription(QStringLiteral("Press 1 for sales"));
  node->getModule()->Properties().Item(QStringLiteral("Compact")).setValue(c.compact);

  VexaModule box;
  QSignalSpy modeChanges(&box, &VexaModule::ModeChange);
  QSignalSpy changes(&box, &VexaModule::Change);
  ASSERT_TRUE(box.initClass(node));

  EXPECT_EQ(box.ModuleClass(), node);
  EXPECT_EQ(box.ModuleType(), flowcore::mtDigitClass);
  EXPECT_EQ(box.iconName(), "imgGetDigit");
  EXPECT_EQ(box.Caption(), "Main Menu");
  EXPECT_EQ(part<QWidget>(box, "lblModuleName")->toolTip(), "Main Menu");
  EXPECT_EQ(box.Text(), "Press 1 for sales");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(box.Compact(), c.expectCompact);
  EXPECT_EQ(modeChanges.count(), c.expectModeChanges);
  EXPECT_FLOAT_EQ(box.Width(), c.expectCompact ? 930 : 2310);
}

INSTANTIATE_TEST_SUITE_P(CompactValues, FlowblocksBoxAdopt, ::testing::ValuesIn(kAdoptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlowblocksBox, AdoptingNodeWithoutModuleObjectFailsCleanly) {
  auto node = std::make_shared<flowcore::clsModules>();
  node->initClass(flowcore::mtNothing);
  node->setModuleName(QStringLiteral("Odd"));
  VexaModule box;
  box.init(flowcore::mtPlayClass, QStringLiteral("3"));

  // mtNothing gives the node no module object, so initClass returns false. It still stores the
  // node, its kind and its name. The description stays as the earlier init set it.
  EXPECT_FALSE(box.initClass(node));
  EXPECT_EQ(box.ModuleClass(), node);
  EXPECT_EQ(box.ModuleType(), flowcore::mtNothing);
  EXPECT_EQ(box.Caption(), "Odd");
  EXPECT_EQ(box.Text(), "Play a sound file.");

  // A null node returns false and leaves the stored node as it was.
  EXPECT_FALSE(box.initClass(nullptr));
  EXPECT_EQ(box.ModuleClass(), node);
}

// ---- properties ----------------------------------------------------------

TEST(FlowblocksBox, CaptionChangesLabelAndTipsButNotNodeName) {
  VexaModule box;
  box.init(flowcore::mtPlayClass, QStringLiteral("2"));
  QSignalSpy notified(&box, &VexaModule::PropertyChanged);
  // setCaption sets the label and all three tooltips and raises PropertyChanged once, with the
  // argument "Caption". It does not rename the node, which keeps "Play 2".
  box.setCaption(QStringLiteral("Welcome"));
  EXPECT_EQ(box.Caption(), "Welcome");
  for (const char* name : {"imgLogo", "Picture1", "lblModuleName"})
    EXPECT_EQ(part<QWidget>(box, name)->toolTip(), "Welcome") << name;
  EXPECT_EQ(box.ModuleClass()->ModuleName(), "Play 2");
  ASSERT_EQ(notified.count(), 1);
  EXPECT_EQ(notified.at(0).at(0).toString(), "Caption");
}

TEST(FlowblocksBox, TextRaisesChangeOnlyWhenItDiffers) {
  VexaModule box;
  box.init(flowcore::mtPlayClass, QStringLiteral("2"));
  QSignalSpy changes(&box, &VexaModule::Change);
  // Setting the current text again raises nothing, because setText compares before it raises
  // Change.
  box.setText(box.Text());
  EXPECT_EQ(changes.count(), 0);
  box.setText(QStringLiteral("Greets the caller"));
  EXPECT_EQ(changes.count(), 1);
}

TEST(FlowblocksBox, ModuleTypeSetterStoresKindOnly) {
  VexaModule box;
  box.init(flowcore::mtPlayClass, QStringLiteral("2"));
  // Only the stored kind changes. The icon, the caption and the node's own kind stay as init set
  // them.
  box.setModuleType(flowcore::mtQueryClass);
  EXPECT_EQ(box.ModuleType(), flowcore::mtQueryClass);
  EXPECT_EQ(box.iconName(), "imgPlayMessage");
  EXPECT_EQ(box.Caption(), "Play 2");
  EXPECT_EQ(box.ModuleClass()->ModuleType(), flowcore::mtPlayClass);
}

// ---- mouse ---------------------------------------------------------------

// A shown window holding one box at the top-left corner.
class FlowblocksBoxMouse : public ::testing::Test {
 protected:
  // Full mode makes every part visible and so clickable. Waiting for exposure lets the synthetic
  // mouse events reach the widgets.
  void SetUp() override {
    window.resize(400, 300);
    box = new VexaModule(&window);
    box->init(flowcore::mtPlayClass, QStringLiteral("2"));
    box->ShowfullMode();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  QWidget* child(const char* name) { return part<QWidget>(*box, name); }

  // Unpacks the first four arguments of one recorded signal, the first by default, as floats in
  // the order button, shift, x, y.
  static std::vector<float> args(const QSignalSpy& spy, int index = 0) {
    const QList<QVariant> call = spy.at(index);
    return {call.at(0).toFloat(), call.at(1).toFloat(), call.at(2).toFloat(), call.at(3).toFloat()};
  }

  QWidget window;
  VexaModule* box = nullptr;
};

struct PressCase {
  const char* control;
  QPoint at;
  Qt::KeyboardModifiers modifiers;
  bool raisesMouseDown;
  std::vector<float> expected;  // Button, Shift, X, Y
};

// X and Y are box twips: (the child's offset in the box + the press point) x 15. The icon and the
// band start at the box's origin, so (5, 6) becomes (75, 90). The label sits at (810, 75) twips,
// so (2, 3) adds 30 and 45. Shift reports 1 and Control reports 2. A press on the mode toggle or
// on the description raises no MouseDown.
TEST_F(FlowblocksBoxMouse, ButtonDownReportsBoxTwipsFromIconLabelAndBandOnly) {
  const PressCase cases[] = {
      {"imgLogo", {5, 6}, Qt::NoModifier, true, {1, 0, 75, 90}},
      {"lblModuleName", {2, 3}, Qt::ShiftModifier, true, {1, 1, 810 + 30, 75 + 45}},
      {"Picture1", {50, 20}, Qt::ControlModifier, true, {1, 2, 750, 300}},
      {"imgShowCompact", {3, 3}, Qt::NoModifier, false, {}},
      {"txtDescription", {20, 20}, Qt::NoModifier, false, {}},
  };
  for (const PressCase& c : cases) {
    QSignalSpy downs(box, &VexaModule::MouseDown);
    QWidget* target = child(c.control);
    // A QPlainTextEdit gets its mouse events on its viewport, so the press has to go there.
    if (QString::fromLatin1(c.control) == "txtDescription")
      target = static_cast<QPlainTextEdit*>(target)->viewport();
    QTest::mousePress(target, Qt::LeftButton, c.modifiers, c.at);
    QTest::mouseRelease(target, Qt::LeftButton, c.modifiers, c.at);
    ASSERT_EQ(downs.count(), c.raisesMouseDown ? 1 : 0) << c.control;
    if (c.raisesMouseDown) {
      EXPECT_EQ(args(downs), c.expected) << c.control;
    }
  }
}

TEST_F(FlowblocksBoxMouse, MovingOverDescriptionReportsBoxTwips) {
  QSignalSpy moves(box, &VexaModule::MouseMove);
  auto* text = static_cast<QPlainTextEdit*>(child("txtDescription"));
  const QPoint inViewport(10, 10);
  QTest::mouseMove(text->viewport(), inViewport);
  // The move event may be delivered later, so this waits up to a second for the first MouseMove.
  ASSERT_TRUE(moves.count() >= 1 || moves.wait(1000));
  const QPoint inText = text->viewport()->mapTo(text, inViewport);
  const std::vector<float> last = args(moves, moves.count() - 1);
  // The expected position adds the description's offset of 10 and 360 twips in the box to the
  // pointer's place in the text edit, taken at 15 twips per pixel.
  EXPECT_FLOAT_EQ(last[2], 10 + inText.x() * 15.0f);
  EXPECT_FLOAT_EQ(last[3], 360 + inText.y() * 15.0f);
}

TEST_F(FlowblocksBoxMouse, DoubleClickOnIconBandOrLabelShowsProperties) {
  for (const char* control : {"imgLogo", "Picture1", "lblModuleName", "imgShowCompact"}) {
    QSignalSpy shows(box, &VexaModule::ShowProperty);
    QTest::mouseDClick(child(control), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // Double-clicking the icon, the band or the label raises ShowProperty. Double-clicking the
    // mode toggle does not.
    EXPECT_EQ(shows.count(), QString(control) == "imgShowCompact" ? 0 : 1) << control;
  }
}

TEST_F(FlowblocksBoxMouse, ClickingTogglesSwitchesModeThenRaisesClick) {
  QStringList order;
  QObject::connect(box, &VexaModule::ModeChange, [&] { order << "ModeChange"; });
  QObject::connect(box, &VexaModule::MouseUp, [&] { order << "MouseUp"; });
  QObject::connect(box, &VexaModule::Click,
                   [&] { order << QString("Click:") + (box->Compact() ? "compact" : "full"); });
  QTest::mouseClick(child("imgShowCompact"), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_TRUE(box->Compact());
  QTest::mouseClick(child("imgShowFull"), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_FALSE(box->Compact());
  QTest::mouseClick(child("imgLogo"), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  // A toggle click raises MouseUp, then ModeChange, then Click, and by the time Click fires
  // Compact already shows the new layout. A click on the icon raises only MouseUp and Click.
  EXPECT_EQ(order, QStringList({"MouseUp", "ModeChange", "Click:compact", "MouseUp", "ModeChange",
                                "Click:full", "MouseUp", "Click:full"}));
}

// Runs `act` on the right-button menu once it is up; closes any menu left
// open after a while so that a failing test cannot hang.
void whenMenuShows(const std::function<void(QMenu*)>& act) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll->stop();
    poll->deleteLater();
    act(menu);
  });
  poll->start();
  QTimer::singleShot(5000, [] {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
}

// Clicks the centre of the item whose object name matches. If no item matches, it records a
// failure and closes the menu so the blocked click can return.
void chooseItem(QMenu* menu, const QString& objectName) {
  for (QAction* action : menu->actions()) {
    if (action->objectName() != objectName) continue;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    return;
  }
  ADD_FAILURE() << "no menu item " << objectName.toStdString();
  menu->close();
}

TEST_F(FlowblocksBoxMouse, RightButtonShowsMenuBeforeMouseUpInBoxTwips) {
  QStringList seen;
  QSignalSpy ups(box, &VexaModule::MouseUp);
  whenMenuShows([&](QMenu* menu) {
    seen << menu->objectName();
    for (QAction* action : menu->actions())
      if (action->isVisible()) seen << action->text();
    // MouseUp has not been raised while the menu is up; it comes only after the menu closes.
    seen << QString::number(ups.count());
    menu->close();
  });
  QTest::mouseClick(child("imgLogo"), Qt::RightButton, Qt::NoModifier, QPoint(4, 7));
  EXPECT_EQ(seen, QStringList({"mnuClick", "Properties", "Module Display", "Delete", "0"}));
  ASSERT_EQ(ups.count(), 1);
  // Button 2 is the right button, and (4, 7) pixels on the icon is (60, 105) box twips.
  EXPECT_EQ(args(ups), (std::vector<float>{2, 0, 60, 105}));
}

TEST_F(FlowblocksBoxMouse, StartAndEndBoxesOfferNoDelete) {
  // The start kind and the end kind both hide the Delete item. Properties and Module Display stay
  // visible.
  for (VexaModuleType kind : {flowcore::mtConnected, flowcore::mtTerminate}) {
    box->init(kind, QStringLiteral("Connected"));
    QStringList visible;
    whenMenuShows([&](QMenu* menu) {
      for (QAction* action : menu->actions())
        if (action->isVisible()) visible << action->text();
      menu->close();
    });
    QTest::mouseClick(child("imgShowFull"), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(visible, QStringList({"Properties", "Module Display"})) << kind;
  }
}

TEST_F(FlowblocksBoxMouse, MenuItemsRaiseTheirEvents) {
  struct ItemCase {
    const char* item;
    const char* subItem;
    int showProperty, deleted;
    bool compactAfter;
  };
  const ItemCase cases[] = {
      {"mnuProperty", nullptr, 1, 0, false},
      {"mnuDisplay", "mnuCompact", 0, 0, true},
      {"mnuDisplay", "mnuFull", 0, 0, false},
      {"mnuDelete", nullptr, 0, 1, false},
  };
  for (const ItemCase& c : cases) {
    box->ShowfullMode();
    QSignalSpy shows(box, &VexaModule::ShowProperty);
    QSignalSpy deletes(box, &VexaModule::Delete);
    QSignalSpy clicks(box, &VexaModule::Click);
    whenMenuShows([&](QMenu* menu) {
      chooseItem(menu, c.item);
      if (!c.subItem) return;
      // Choosing Module Display opens a submenu. This waits until that submenu has replaced the
      // first menu as the active popup, then picks from it.
      ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != menu; }));
      chooseItem(qobject_cast<QMenu*>(QApplication::activePopupWidget()), c.subItem);
    });
    QTest::mouseClick(child("lblModuleName"), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(shows.count(), c.showProperty) << c.item;
    EXPECT_EQ(deletes.count(), c.deleted) << c.item;
    EXPECT_EQ(box->Compact(), c.compactAfter) << c.item;
    // A choice made from the menu never raises Click.
    EXPECT_EQ(clicks.count(), 0) << c.item;
  }
}

TEST_F(FlowblocksBoxMouse, CanvasMayDeleteBoxFromItsMenu) {
  QPointer<VexaModule> guard(box);
  // The handler destroys the box while its own menu signal is still being handled. The QPointer
  // turns null once the box is gone, and that is how the deletion is detected.
  QObject::connect(box, &VexaModule::Delete, [this] { delete box; });
  whenMenuShows([](QMenu* menu) { chooseItem(menu, "mnuDelete"); });
  QTest::mouseClick(child("Picture1"), Qt::RightButton, Qt::NoModifier, QPoint(60, 5));
  EXPECT_TRUE(guard.isNull());
}

// ---- keys and focus --------------------------------------------------------

class FlowblocksBoxKeys : public ::testing::Test {
 protected:
  // Three full boxes in a row, at 150, 2850 and 5550 twips from the left. The window is activated
  // so the boxes can take keyboard focus.
  void SetUp() override {
    window.resize(600, 200);
    for (int i = 0; i < 3; ++i) {
      boxes[i] = new VexaModule(&window);
      boxes[i]->init(flowcore::mtPlayClass, QString::number(i + 2));
      boxes[i]->ShowfullMode();
      boxes[i]->moveTwips(150 + i * 2700, 150);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget window;
  VexaModule* boxes[3] = {};
};

TEST_F(FlowblocksBoxKeys, KeysWithoutModifiersRaiseEventsOrMoveFocus) {
  struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int showProperty, deleted, focusedAfter;
  };
  // With no modifier, Return and keypad Enter raise ShowProperty and Delete raises Delete. Keypad
  // Enter carries only KeypadModifier and still counts. Delete with Shift and Return with Control
  // do nothing. Up and Right move focus to box 0, Down and Left move it to box 2, and a letter key
  // leaves focus where it is.
  const KeyCase cases[] = {
      {Qt::Key_Return, Qt::NoModifier, 1, 0, 1},      {Qt::Key_Enter, Qt::KeypadModifier, 1, 0, 1},
      {Qt::Key_Delete, Qt::NoModifier, 0, 1, 1},      {Qt::Key_Delete, Qt::ShiftModifier, 0, 0, 1},
      {Qt::Key_Return, Qt::ControlModifier, 0, 0, 1}, {Qt::Key_Up, Qt::NoModifier, 0, 0, 0},
      {Qt::Key_Right, Qt::NoModifier, 0, 0, 0},       {Qt::Key_Down, Qt::NoModifier, 0, 0, 2},
      {Qt::Key_Left, Qt::NoModifier, 0, 0, 2},        {Qt::Key_A, Qt::NoModifier, 0, 0, 1},
  };
  for (const KeyCase& c : cases) {
    // Each case starts from focus on the middle box, because arrow keys move it away.
    boxes[1]->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[1]->hasFocus(); }));
    QSignalSpy shows(boxes[1], &VexaModule::ShowProperty);
    QSignalSpy deletes(boxes[1], &VexaModule::Delete);
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    EXPECT_EQ(shows.count(), c.showProperty) << c.key;
    EXPECT_EQ(deletes.count(), c.deleted) << c.key;
    EXPECT_TRUE(boxes[c.focusedAfter]->hasFocus()) << c.key;
  }
}

TEST_F(FlowblocksBoxKeys, TypingInDescriptionRaisesChangePerEditAndNoKeyEvents) {
  auto* text = boxes[1]->findChild<QPlainTextEdit*>("txtDescription");
  text->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasFocus(); }));
  QSignalSpy changes(boxes[1], &VexaModule::Change);
  QSignalSpy deletes(boxes[1], &VexaModule::Delete);
  QSignalSpy shows(boxes[1], &VexaModule::ShowProperty);
  QTest::keyClicks(text, "abc");
  QTest::keyClick(text, Qt::Key_Home);
  QTest::keyClick(text, Qt::Key_Delete);
  QTest::keyClick(text, Qt::Key_Return);
  // Five edits raise five Changes: three typed letters, one Delete and one Return. Home moves the
  // cursor without editing, so it raises none. Inside the description, Delete and Return raise no
  // box events.
  EXPECT_EQ(changes.count(), 5);
  EXPECT_EQ(deletes.count(), 0);
  EXPECT_EQ(shows.count(), 0);
  EXPECT_TRUE(text->hasFocus());
}

TEST_F(FlowblocksBoxKeys, FocusShowsMarkerAndBoldNameOnlyOnFocusedBox) {
  auto bold = [](VexaModule* box) {
    return box->findChild<QLabel*>("lblModuleName")->font().bold();
  };
  // A new box starts bold, without the marker.
  EXPECT_TRUE(bold(boxes[1]));
  EXPECT_FALSE(boxes[1]->focusMarkerVisible());
  // A new box is bold before it has focus. Once any box has had focus, the name is bold only on
  // the box that holds it.
  boxes[0]->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[0]->hasFocus(); }));
  EXPECT_TRUE(boxes[0]->focusMarkerVisible());
  EXPECT_TRUE(bold(boxes[0]));

  boxes[2]->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[2]->hasFocus(); }));
  EXPECT_FALSE(boxes[0]->focusMarkerVisible());
  EXPECT_FALSE(bold(boxes[0]));
  EXPECT_TRUE(boxes[2]->focusMarkerVisible());

  // Focus inside the box's own description still counts as the box's.
  boxes[2]->findChild<QPlainTextEdit*>("txtDescription")->setFocus(Qt::MouseFocusReason);
  // Focus on the box's own description counts as the box's focus, so the marker and the bold name
  // stay.
  EXPECT_TRUE(boxes[2]->focusMarkerVisible());
  EXPECT_TRUE(bold(boxes[2]));
}

// ---- pictures ----------------------------------------------------------------

TEST_F(FlowblocksBoxKeys, ScreenshotsShowBandFocusMarkerAndIcon) {
  VexaModule* full = boxes[0];
  VexaModule* compact = boxes[1];
  compact->ShowCompactMode();
  compact->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return compact->focusMarkerVisible(); }));

  const QImage fullShot = saveScreenshot(*full, "box-full");
  const QImage compactShot = saveScreenshot(*compact, "box-compact-focused");
  saveScreenshot(window, "boxes-window");
  ASSERT_EQ(fullShot.size(), QSize(154, 78));
  ASSERT_EQ(compactShot.size(), QSize(62, 24));
  // Band between the icon and the name; the focus marker in the corner.
  EXPECT_EQ(QColor(fullShot.pixel(51, 12)), VexaModule::kBandColor);
  EXPECT_EQ(QColor(compactShot.pixel(4, 4)), VexaModule::kFocusMarkerColor);
  EXPECT_NE(QColor(fullShot.pixel(4, 4)), VexaModule::kFocusMarkerColor);
  // The icon draws something other than the band inside its area.
  int iconPixels = 0;
  // Counts the pixels in the 48 x 24 icon area that differ from the band colour.
  for (int x = 0; x < 48; ++x)
    for (int y = 0; y < 24; ++y)
      iconPixels += QColor(fullShot.pixel(x, y)) != VexaModule::kBandColor;
  EXPECT_GT(iconPixels, 100);
}

}  // namespace
