// The behaviour every module dialog shares, as one table over all of them.
#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>
#include <algorithm>
#include <iterator>

#include "DialogTestFixture.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/modules/VexaModuleType.h"

using namespace flowcore;

namespace {

// Builds a Link from a list name and a property; arrayIndex -1 means the list is not part of a
// control array.
DialogCase::Link link(const char* list, const char* property, int arrayIndex = -1) {
  return {QString::fromLatin1(list), arrayIndex, QString::fromLatin1(property)};
}

// Steps the spin box up by one step, so its value differs from what it showed on opening.
std::function<void(DialogTestFixture&)> stepSpinBox(const char* name) {
  return [name](DialogTestFixture& test) {
    auto* spin = test.control<QSpinBox>(QString::fromLatin1(name));
    ASSERT_NE(spin, nullptr) << name;
    spin->stepUp();
  };
}

// Finds the widget as a QWidget rather than a QLineEdit, so it also works on the QPlainTextEdit
// txtTTS. It appends "x1" to the existing text instead of replacing it.
std::function<void(DialogTestFixture&)> typeText(const char* name) {
  return [name](DialogTestFixture& test) {
    auto* field = test.dialog->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(field, nullptr) << name;
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("x1"));
  };
}

std::function<void(DialogTestFixture&)> tick(const char* name) {
  return [name](DialogTestFixture& test) { test.click(QString::fromLatin1(name)); };
}

// cboFlow elements 0 to 9 are OnDigit0 to OnDigit9, 10 is OnStar, 11 is OnHash and 12 is
// OnTimeOut: 13 links in all.
std::vector<DialogCase::Link> digitLinks() {
  std::vector<DialogCase::Link> links;
  for (int k = 0; k <= 9; ++k)
    links.push_back({QStringLiteral("cboFlow"), k, QStringLiteral("OnDigit%1").arg(k)});
  links.push_back(link("cboFlow", "OnStar", 10));
  links.push_back(link("cboFlow", "OnHash", 11));
  links.push_back(link("cboFlow", "OnTimeOut", 12));
  return links;
}

// The lambda runs once, while this namespace-scope constant is initialised. It returns true only
// so the constant has a value.
const bool promptCasesRegistered = [] {
  registerDialogCase(
      {"Play", mtPlayClass, true, {link("cboNext", "NextModule")}, stepSpinBox("txtReplayCount")});
  registerDialogCase({"Digit", mtDigitClass, true, digitLinks(), tick("chkPlayBeep")});
  registerDialogCase({"Number",
                      mtNumberClass,
                      true,
                      {link("cboSuccess", "OnSuccess"), link("cboTimeout", "OnTimeOut")},
                      typeText("txtPreDefBuffer")});
  // The start case has no name field and an empty editOwnField, so editEverything skips both of
  // those edits for it.
  registerDialogCase({"Start", mtConnected, false, {link("cboCurrModule", "NextModule")}, {}});
  // With no name field and no links, the end case is picked up only by the FlowsmithDialogShared
  // instantiation.
  registerDialogCase({"End", mtTerminate, false, {}, typeText("txtTTS")});
  registerDialogCase({"Transfer", mtTransferClass, true, {}, typeText("txtExtNo")});
  registerDialogCase(
      {"Record", mtRecordClass, true, {link("cboNext", "OnFinish")}, tick("chkStopRecordOnDigit")});
  return true;
}();

}  // namespace

// Parameterised over DialogCase. SetUp obtains the box of the case's kind before each test.
class FlowsmithDialogShared : public DialogTestFixture,
                              public ::testing::WithParamInterface<DialogCase> {
 public:
  void SetUp() override {
    DialogTestFixture::SetUp();
    editedBox = boxOfKind(GetParam().kind, 3000, 2400);
  }

  // The start and end modules are the canvas's boxes 0 and 1.
  int boxOfKind(int kind, float x, float y) {
    // These two kinds reuse the existing start and end boxes; any other kind gets a newly placed
    // box.
    if (kind == mtConnected) return 0;
    if (kind == mtTerminate) return 1;
    return place(kind, x, y);
  }

  QComboBox* list(const DialogCase::Link& link) {
    return control<QComboBox>(link.listName, link.arrayIndex);
  }

  // Every kind of edit the dialog offers: name, own field, every link.
  void editEverything() {
    const DialogCase& param = GetParam();
    if (param.hasNameField) typeInto(QStringLiteral("txtModuleName"), QStringLiteral("Edited"));
    if (param.editOwnField) param.editOwnField(*this);
    // Every link list is pointed at box 1, which is always on the canvas, so each list receives a
    // real choice.
    for (const auto& entry : param.links) chooseLink(list(entry), 1);
  }

  QString boxName(int index) const {
    return canvas->cmVexaModule(index)->ModuleClass()->ModuleName();
  }

  int editedBox = -1;
};

// OK without edits must report no modification, write nothing and show no message. The title must
// equal the box's name, and the canvas must be enabled again afterwards.
TEST_P(FlowsmithDialogShared, OkWithoutEditsWritesNothing) {
  const Snapshot before = snapshot(editedBox);
  ASSERT_NE(openDialog(editedBox), nullptr);
  EXPECT_EQ(dialog->windowTitle(), boxName(editedBox));
  saveScreenshot(*dialog, QString::fromStdString("dialog-" + GetParam().name));
  pressOk();
  EXPECT_TRUE(closedWith(false));
  EXPECT_EQ(snapshot(editedBox), before);
  EXPECT_TRUE(messageTexts().isEmpty());
  EXPECT_TRUE(canvas->isEnabled());
}

TEST_P(FlowsmithDialogShared, CancelAndCloseBoxAfterEditsWriteNothing) {
  const Snapshot before = snapshot(editedBox);
  // Two passes, one closing with Cancel and one with the window's close box. Each pass reopens the
  // dialog and makes every kind of edit first.
  for (bool useCloseBox : {false, true}) {
    SCOPED_TRACE(useCloseBox ? "close box" : "cancel");
    ASSERT_NE(openDialog(editedBox), nullptr);
    editEverything();
    if (useCloseBox)
      closeBox();
    else
      pressCancel();
    EXPECT_TRUE(closedWith(false));
    EXPECT_EQ(snapshot(editedBox), before);
    EXPECT_TRUE(canvas->isEnabled());
  }
}

// The cases below apply to the dialogs with a name field or link lists only.
class FlowsmithNamedDialog : public FlowsmithDialogShared {};
// The two subclasses share the fixture unchanged. They exist as separate suites so each can be
// instantiated over a filtered list of cases.
class FlowsmithLinkingDialog : public FlowsmithDialogShared {};

TEST_P(FlowsmithNamedDialog, RefusedNamesKeepTheDialogOpenUntilCorrected) {
  const int other = place(mtPlayClass, 6000, 2400);
  const Snapshot before = snapshot(editedBox);
  // The refused names are empty, blank, " LinkScript " (refused despite its padding), "Connected"
  // and the name of another placed box.
  const struct {
    QString name;
    const char* message;
  } refused[] = {
      {QString(), "Invalid Name"},
      {QStringLiteral("   "), "Invalid Name"},
      {QStringLiteral(" LinkScript "), "Invalid Name"},
      {QStringLiteral("Connected"), "Duplicate Name"},
      {boxName(other), "Duplicate Name"},
  };
  ASSERT_NE(openDialog(editedBox), nullptr);
  // The dialog's own field is edited first, so the dialog is already changed. Each refusal must
  // still write nothing.
  if (GetParam().editOwnField) GetParam().editOwnField(*this);
  for (const auto& entry : refused) {
    SCOPED_TRACE(entry.name.toStdString());
    fakes.messages->shown.clear();
    typeInto(QStringLiteral("txtModuleName"), entry.name);
    pressOk();
    ASSERT_EQ(fakes.messages->shown.size(), 1);
    EXPECT_EQ(fakes.messages->shown[0].text, QString::fromLatin1(entry.message));
    EXPECT_EQ(fakes.messages->shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(dialog->isVisible());
    // While the name is refused, no CompleteEdit is emitted.
    EXPECT_EQ(completions->count(), 0);
    EXPECT_EQ(snapshot(editedBox), before);
  }
  typeInto(QStringLiteral("txtModuleName"), QStringLiteral("Fresh Name"));
  pressOk();
  EXPECT_TRUE(closedWith(true));
  EXPECT_EQ(boxName(editedBox), QStringLiteral("Fresh Name"));
}

// The kind's symbol, 70 x 35 pixels, stands left of the name field.
TEST_P(FlowsmithNamedDialog, SymbolStandsLeftOfTheNameField) {
  ASSERT_NE(openDialog(editedBox), nullptr);
  auto* symbol = control<QWidget>(QStringLiteral("Image1"));
  auto* name = control<QWidget>(QStringLiteral("txtModuleName"));
  ASSERT_NE(symbol, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(symbol->size(), QSize(70, 35));
  // Both top-left corners are mapped into dialog coordinates. The symbol's right edge must lie
  // left of the name field, and their vertical ranges must overlap.
  const QRect symbolArea(symbol->mapTo(dialog, QPoint(0, 0)), symbol->size());
  const QRect nameArea(name->mapTo(dialog, QPoint(0, 0)), name->size());
  EXPECT_LT(symbolArea.right(), nameArea.left());
  EXPECT_LT(symbolArea.top(), nameArea.bottom());
  EXPECT_LT(nameArea.top(), symbolArea.bottom());
}

TEST_P(FlowsmithNamedDialog, RenameUpdatesCaptionAndLinksToTheBox) {
  // First links the start box to the edited box, so the start box's NextModule names it before the
  // rename.
  ASSERT_NE(openDialog(0), nullptr);
  chooseLink(control<QComboBox>(QStringLiteral("cboCurrModule")), editedBox);
  pressOk();
  ASSERT_TRUE(closedWith(true));

  ASSERT_NE(openDialog(editedBox), nullptr);
  typeInto(QStringLiteral("txtModuleName"), QStringLiteral("Renamed Box"));
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(canvas->cmVexaModule(editedBox)->Caption(), QStringLiteral("Renamed Box"));
  // After the rename, the start box's NextModule names the box under its new name, and the arrow
  // from box 0 is still there.
  EXPECT_TRUE(ModuleLinks::names(value(0, QStringLiteral("NextModule")).toString(),
                                 QStringLiteral("Renamed Box")));
  EXPECT_GT(canvas->drawLine().LineMatrix(0, editedBox), 0);
}

TEST_P(FlowsmithLinkingDialog, LinkListsOfferLiveBoxesInIndexOrder) {
  const int first = place(mtPlayClass, 6000, 2400);
  const int second = place(mtRecordClass, 6000, 4400);
  const int kept = place(mtDigitClass, 9000, 2400);
  for (int gone : {first, second}) {
    canvas->cmVexaModule(gone)->setFocus();
    canvas->DeleteModule();
  }
  // A deleted index yields null, and later boxes keep their indices.
  ASSERT_EQ(canvas->cmVexaModule(first), nullptr);
  std::vector<int> expected = {1, kept};
  // Only a newly placed box (index above 1) is offered in its own lists. Box 0 is never offered.
  if (editedBox > 1) expected.push_back(editedBox);
  std::sort(expected.begin(), expected.end());

  ASSERT_NE(openDialog(editedBox), nullptr);
  for (const auto& entry : GetParam().links) {
    SCOPED_TRACE(entry.property.toStdString());
    QComboBox* offered = list(entry);
    ASSERT_NE(offered, nullptr);
    ASSERT_EQ(offered->count(), int(expected.size()));
    for (int position = 0; position < offered->count(); ++position) {
      EXPECT_EQ(offered->itemData(position).toInt(), expected[position]);
      EXPECT_EQ(offered->itemText(position),
                canvas->cmVexaModule(expected[position])->Caption().trimmed());
    }
  }
}

TEST_P(FlowsmithLinkingDialog, SavedLinksWriteValuesAndOneArrowPerTarget) {
  const int target = place(mtPlayClass, 6000, 2400);
  ASSERT_NE(openDialog(editedBox), nullptr);
  const auto& links = GetParam().links;
  // The first link goes to a new target and every other link to box 1. For Digit, that is OnDigit0
  // to the target and the remaining 12 links to box 1.
  for (size_t k = 0; k < links.size(); ++k) chooseLink(list(links[k]), k == 0 ? target : 1);
  pressOk();
  ASSERT_TRUE(closedWith(true));
  for (size_t k = 0; k < links.size(); ++k)
    EXPECT_EQ(value(editedBox, links[k].property).toString(),
              ModuleLinks::linkValue(boxName(k == 0 ? target : 1)))
        << links[k].property.toStdString();
  EXPECT_GT(canvas->drawLine().LineMatrix(editedBox, target), 0);
  // An arrow to box 1 exists only when some link beyond the first pointed there.
  EXPECT_EQ(canvas->drawLine().LineMatrix(editedBox, 1) > 0, links.size() > 1);

  // No entry chosen: empty links and an empty row.
  ASSERT_NE(openDialog(editedBox), nullptr);
  // Index -1 clears the list's selection.
  for (const auto& entry : links) list(entry)->setCurrentIndex(-1);
  pressOk();
  ASSERT_TRUE(closedWith(true));
  for (const auto& entry : links) EXPECT_EQ(value(editedBox, entry.property).toString(), QString());
  for (int j = 0; j <= canvas->drawLine().UpperBound(); ++j)
    EXPECT_LE(canvas->drawLine().LineMatrix(editedBox, j), 0) << j;
}

namespace {

// The case name becomes the test-name suffix, as in
// AllDialogs/FlowsmithDialogShared.OkWithoutEditsWritesNothing/Play.
std::string caseName(const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; }

// Copies the registered cases that pass `keep`, in registration order.
std::vector<DialogCase> casesWhere(bool (*keep)(const DialogCase&)) {
  std::vector<DialogCase> kept;
  std::copy_if(dialogCases().begin(), dialogCases().end(), std::back_inserter(kept), keep);
  return kept;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(AllDialogs, FlowsmithDialogShared, ::testing::ValuesIn(dialogCases()),
                         caseName);
// Only the cases that have a name field.
INSTANTIATE_TEST_SUITE_P(
    AllDialogs, FlowsmithNamedDialog,
    ::testing::ValuesIn(casesWhere([](const DialogCase& c) { return c.hasNameField; })), caseName);
// Only the cases that have link lists; in this file that is Play, Digit, Number, Start and Record.
INSTANTIATE_TEST_SUITE_P(AllDialogs, FlowsmithLinkingDialog,
                         ::testing::ValuesIn(casesWhere([](const DialogCase& c) {
                           return !c.links.empty();
                         })),
                         caseName);
