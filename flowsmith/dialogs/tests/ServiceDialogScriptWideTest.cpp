// The two script-wide dialogs on the script's common module: the linked
// scripts and the prompt set.
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

#include "DialogTestFixture.h"
#include "flowcore/modules/clsCommon.h"
#include "flowsmith/dialogs/frmWaveFile.h"
#include "flowsmith/shell/ScriptDialog.h"

using namespace flowcore;

namespace {

// Script indices run from 1 to ScriptCount inclusive, so a common module with no scripts gives an
// empty list.
QStringList linkedScripts(const clsCommon& common) {
  QStringList names;
  for (qint16 i = 1; i <= common.ScriptCount(); ++i) names << common.ScriptName(i);
  return names;
}

// Uses EXPECT rather than ASSERT because a fatal assertion cannot return a value; a missing child
// is recorded as a failure and still comes back as nullptr, so callers must check it.
template <typename T>
T* childOf(QWidget* window, const char* name) {
  T* child = window->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// A missing button is already reported by childOf, so the click is skipped instead of
// dereferencing null; QAbstractButton matches push buttons and radio buttons alike.
void clickIn(QWidget* window, const char* name) {
  if (auto* button = childOf<QAbstractButton>(window, name))
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// Tests for the linked-scripts and prompt-set dialogs, driven through the canvas's popup items and
// checked against the clsCommon they write.
class FlowsmithDialogScriptWide : public DialogTestFixture {
 public:
  std::shared_ptr<clsCommon> common() const {
    // dynamic_pointer_cast yields nullptr if the common module's module is not a clsCommon.
    return std::dynamic_pointer_cast<clsCommon>(canvas->commonModule()->getModule());
  }

  // Opens the linked-scripts dialog from the canvas's popup item.
  ScriptDialog* openLinkedScripts() {
    canvas->mnuProperty_Click();
    // Cleared first so a dialog left from an earlier opening in the same test is not mistaken for
    // the new one; the last visible FrmCommon found wins.
    scriptDialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "FrmCommon" && widget->isVisible())
        scriptDialog = qobject_cast<ScriptDialog*>(widget);
    if (scriptDialog)
      completed = std::make_unique<QSignalSpy>(scriptDialog.data(), &ScriptDialog::CompleteEdit);
    return scriptDialog;
  }

  void addByBrowse(const QString& path) {
    // The answer must be queued before Browse, because Browse consumes the next queued answer; Add
    // then takes the browsed path.
    fakes.files->answers.push_back(path);
    clickIn(scriptDialog, "cmdBrowse");
    clickIn(scriptDialog, "CmdAddScript");
  }

  // Opens the prompt-set dialog from the canvas's popup item, runs the
  // steps while it is shown and returns what it reported.
  bool runPromptSet(const std::function<void(QWidget*)>& steps) {
    // The spy is created inside the timer because the dialog exists only while mnuWaveFiles_Click
    // runs its modal loop; it stays null if no frmWaveFile was shown.
    QSignalSpy* spy = nullptr;
    bool ran = false;
    // Queued before the call below, which blocks in the modal loop; the zero timer fires once that
    // loop processes events, so the steps run while the dialog is shown.
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      ran = modal && modal->objectName() == "frmWaveFile";
      if (!ran) return;
      spy = new QSignalSpy(qobject_cast<ScriptDialog*>(modal), &ScriptDialog::CompleteEdit);
      steps(modal);
    });
    canvas->mnuWaveFiles_Click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(canvas->isEnabled());
    // True only when exactly one CompleteEdit came and its first argument is true; no signal, or
    // two, counts as unmodified.
    const bool modified = spy && spy->count() == 1 && spy->at(0).at(0).toBool();
    EXPECT_TRUE(spy && spy->count() == 1);
    delete spy;
    return modified;
  }

  // setCurrentIndex alone does not emit activated, which Qt sends only for user picks, so it is
  // emitted here to reach the dialog's handler as a real choice would.
  static void choose(QComboBox* list, int entry) {
    list->setCurrentIndex(entry);
    emit list->activated(entry);
  }

  // QPointer turns null if the dialog is deleted, so a closed dialog is not used by mistake.
  QPointer<ScriptDialog> scriptDialog;
  std::unique_ptr<QSignalSpy> completed;
};

TEST_F(FlowsmithDialogScriptWide, LinkedScriptsEditedAndSavedInListOrderWithoutRepeats) {
  for (const char* name : {"/s/a.qvs", "/s/b.qvs", "/s/c.qvs", "/s/d.qvs"})
    common()->AddScript(name);
  ASSERT_TRUE(openLinkedScripts());
  EXPECT_EQ(scriptDialog->windowTitle(), "Associate Script");
  auto* list = childOf<QListWidget>(scriptDialog, "LstScripts");
  EXPECT_EQ(list->count(), 4);
  // Row 3 is deleted before row 1 so the second index still names /s/b.qvs; in the other order,
  // row 3 would be past the end of the three rows left.
  for (int row : {3, 1}) {
    list->setCurrentRow(row);
    clickIn(scriptDialog, "cmdDelete");
  }
  addByBrowse("/s/e.qvs");
  // Differs from the path above only in letter case; the list still shows both, but the saved list
  // below keeps only /s/e.qvs.
  addByBrowse("/s/E.qvs");
  EXPECT_EQ(list->count(), 4) << "the list shows a repeat until saved";
  saveScreenshot(*scriptDialog, "FrmCommon");
  clickIn(scriptDialog, "cmdOk");
  ASSERT_EQ(completed->count(), 1);
  EXPECT_TRUE(completed->at(0).at(0).toBool());
  // a and c survive the deletes of d and b, and the saved order is the list order.
  EXPECT_EQ(linkedScripts(*common()), QStringList({"/s/a.qvs", "/s/c.qvs", "/s/e.qvs"}));
  EXPECT_TRUE(canvas->isEnabled());
  EXPECT_TRUE(canvas->isChanged());
}

TEST_F(FlowsmithDialogScriptWide, AddTakesOnlyABrowsedPathAsEditedInTheField) {
  ASSERT_TRUE(openLinkedScripts());
  auto* list = childOf<QListWidget>(scriptDialog, "LstScripts");
  auto* field = childOf<QLineEdit>(scriptDialog, "TxtScriptName");
  QTest::keyClicks(field, "/typed/by/hand.qvs");
  // Nothing was browsed yet, so Add ignores the hand-typed path.
  clickIn(scriptDialog, "CmdAddScript");
  EXPECT_EQ(list->count(), 0);

  fakes.files->answers.push_back("/s/chosen.qvs");
  clickIn(scriptDialog, "cmdBrowse");
  EXPECT_EQ(fakes.files->requests.last().title, "Open Quorvel IVR Script ");
  EXPECT_TRUE(fakes.files->requests.last().filter.contains("*.qvs"));
  // The field is edited after Browse; Add takes the edited text, and the second Add below adds no
  // second entry.
  field->setText("/s/chosen-edited.qvs");
  clickIn(scriptDialog, "CmdAddScript");
  clickIn(scriptDialog, "CmdAddScript");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "/s/chosen-edited.qvs");

  // After Add the next Browse still opens on the file last chosen here; a
  // cancelled one shows the (emptied) choice and adds nothing new.
  fakes.files->answers.push_back(QString());
  clickIn(scriptDialog, "cmdBrowse");
  // The next request still opens on the file Browse returned, not on the edited text, and the
  // cancelled answer empties the field.
  EXPECT_EQ(fakes.files->requests.last().fileName, "/s/chosen.qvs");
  EXPECT_EQ(field->text(), QString());
}

TEST_F(FlowsmithDialogScriptWide, DeleteWithoutSelectionAsksToSelect) {
  common()->AddScript("/s/a.qvs");
  ASSERT_TRUE(openLinkedScripts());
  childOf<QListWidget>(scriptDialog, "LstScripts")->clearSelection();
  clickIn(scriptDialog, "cmdDelete");
  ASSERT_EQ(fakes.messages->shown.size(), 1);
  // The prompt has no icon and the single script is not removed.
  EXPECT_EQ(fakes.messages->shown[0].text, "Select script");
  EXPECT_EQ(fakes.messages->shown[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(childOf<QListWidget>(scriptDialog, "LstScripts")->count(), 1);
}

// OK without an edit, Cancel and the close box after edits: nothing written.
TEST_F(FlowsmithDialogScriptWide, LinkedScriptsWriteNothingUnlessOkAfterAnEdit) {
  common()->AddScript("/s/a.qvs");
  // Each ending names how the dialog is finished; only "ok without edit" skips the delete and add
  // below.
  const std::vector<std::pair<const char*, std::function<void(ScriptDialog*)>>> endings = {
      {"ok without edit", [](ScriptDialog* d) { clickIn(d, "cmdOk"); }},
      {"cancel", [](ScriptDialog* d) { clickIn(d, "cmdCancel"); }},
      {"close box", [](ScriptDialog* d) { d->close(); }},
  };
  for (const auto& [name, finish] : endings) {
    SCOPED_TRACE(name);
    // Each pass opens a new dialog, so each gets a fresh spy.
    ASSERT_TRUE(openLinkedScripts());
    if (std::string(name) != "ok without edit") {
      auto* list = childOf<QListWidget>(scriptDialog, "LstScripts");
      list->setCurrentRow(0);
      clickIn(scriptDialog, "cmdDelete");
      addByBrowse("/s/b.qvs");
    }
    finish(scriptDialog);
    ASSERT_EQ(completed->count(), 1);
    // Every ending reports unmodified and leaves the single /s/a.qvs.
    EXPECT_FALSE(completed->at(0).at(0).toBool());
    EXPECT_EQ(linkedScripts(*common()), QStringList({"/s/a.qvs"}));
    EXPECT_TRUE(canvas->isEnabled());
  }
  EXPECT_FALSE(canvas->isChanged());
}

TEST_F(FlowsmithDialogScriptWide, PromptSetEditsEntriesAndSavesEveryEntryOnOk) {
  common()->setFileName(3, "/p/three.wav");
  common()->setMonthFile(11, "/p/december.wav");
  common()->setBeepFileName("/p/beep.wav");
  // Answers are used in order: the Browse for entry 7 takes the first, the beep Browse the second.
  fakes.files->answers = {"/p/seven.wav", "/p/new-beep.wav"};
  const bool modified = runPromptSet([](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), "Select Wave Files");
    auto* numbers = childOf<QComboBox>(window, "cboNumber");
    auto* months = childOf<QComboBox>(window, "cboMonth");
    // 32 number entries; position 21 reads "Number 30", the last "Billion", and month position 11
    // reads "Month 12".
    EXPECT_EQ(numbers->count(), 32);
    EXPECT_EQ(numbers->itemText(21), "Number 30");
    EXPECT_EQ(numbers->itemText(31), "Billion");
    EXPECT_EQ(months->itemText(11), "Month 12");
    // No number entry is chosen when the dialog opens, so the wave field starts with no entry
    // behind it.
    EXPECT_EQ(numbers->currentIndex(), -1);
    choose(numbers, 3);
    // Choosing an entry shows its stored path.
    EXPECT_EQ(childOf<QLineEdit>(window, "txtWaveFile")->text(), "/p/three.wav");
    choose(numbers, 7);
    clickIn(window, "cmdBrowse");
    choose(months, 11);
    EXPECT_EQ(childOf<QLineEdit>(window, "txtMonthFile")->text(), "/p/december.wav");
    choose(months, 0);
    QTest::keyClicks(childOf<QLineEdit>(window, "txtMonthFile"), " /p/january.wav ");
    clickIn(window, "cmdBrowseBeep");
    // Two spaces are typed after the browsed beep path, yet the saved beep path below has none,
    // while number and month paths keep their spaces.
    QTest::keyClicks(childOf<QLineEdit>(window, "txtBeepFile"), "  ");
    saveScreenshot(*window, "frmWaveFile");
    clickIn(window, "cmdOk");
  });
  EXPECT_TRUE(modified);
  EXPECT_EQ(common()->FileName(3), "/p/three.wav");
  EXPECT_EQ(common()->FileName(7), "/p/seven.wav");
  EXPECT_EQ(common()->MonthFile(0), " /p/january.wav ") << "number and month paths stay untrimmed";
  EXPECT_EQ(common()->MonthFile(11), "/p/december.wav");
  EXPECT_EQ(common()->BeepFileName(), "/p/new-beep.wav");
  EXPECT_TRUE(canvas->isChanged());
}

// Paths typed by hand are an edit that OK keeps.
TEST_F(FlowsmithDialogScriptWide, PromptSetKeepsPathsTypedByHand) {
  const bool modified = runPromptSet([](QWidget* window) {
    // Entry 28 has no stored path, so the typed text is the whole path.
    choose(childOf<QComboBox>(window, "cboNumber"), 28);
    QTest::keyClicks(childOf<QLineEdit>(window, "txtWaveFile"), "/p/hundred.wav");
    clickIn(window, "cmdOk");
  });
  EXPECT_TRUE(modified);
  EXPECT_EQ(common()->FileName(28), "/p/hundred.wav");
}

// A cancelled file dialog changes nothing; Cancel and the close box after
// edits write nothing and report no change.
TEST_F(FlowsmithDialogScriptWide, PromptSetWritesNothingWithoutAKeptEdit) {
  common()->setFileName(5, "/p/five.wav");
  common()->setBeepFileName("/p/beep.wav");
  // No file answer is queued here, so in the first ending both browses leave the stored paths in
  // place.
  const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> endings = {
      {"cancelled browses then ok",
       [](QWidget* w) {
         choose(childOf<QComboBox>(w, "cboNumber"), 5);
         clickIn(w, "cmdBrowse");
         clickIn(w, "cmdBrowseBeep");
         EXPECT_EQ(childOf<QLineEdit>(w, "txtWaveFile")->text(), "/p/five.wav");
         EXPECT_EQ(childOf<QLineEdit>(w, "txtBeepFile")->text(), "/p/beep.wav");
         clickIn(w, "cmdOk");
       }},
      {"cancel after edits",
       [](QWidget* w) {
         choose(childOf<QComboBox>(w, "cboNumber"), 5);
         QTest::keyClicks(childOf<QLineEdit>(w, "txtWaveFile"), "x");
         clickIn(w, "cmdCancel");
       }},
      {"close box after edits",
       [](QWidget* w) {
         QTest::keyClicks(childOf<QLineEdit>(w, "txtBeepFile"), "x");
         w->close();
       }},
  };
  for (const auto& [name, steps] : endings) {
    SCOPED_TRACE(name);
    // Each ending must report unmodified and leave entry 5 and the beep path as stored.
    EXPECT_FALSE(runPromptSet(steps));
    EXPECT_EQ(common()->FileName(5), "/p/five.wav");
    EXPECT_EQ(common()->BeepFileName(), "/p/beep.wav");
  }
  EXPECT_FALSE(canvas->isChanged());
}

// Prompt files saved from the linked-scripts dialog stay saved when that
// dialog is cancelled, and the canvas learns that the script changed.
TEST_F(FlowsmithDialogScriptWide, PromptSetSavedFromLinkedScriptsSurvivesItsCancel) {
  common()->AddScript("/s/a.qvs");
  ASSERT_TRUE(openLinkedScripts());
  childOf<QListWidget>(scriptDialog, "LstScripts")->setCurrentRow(0);
  // An unsaved delete that the Cancel below must undo.
  clickIn(scriptDialog, "cmdDelete");
  fakes.files->answers.push_back("/p/beep2.wav");
  // Queued before the click because cmdWaveFiles opens the prompt set as a modal dialog and
  // blocks; the steps browse the beep file and save.
  QTimer::singleShot(0, [] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    clickIn(window, "cmdBrowseBeep");
    clickIn(window, "cmdOk");
  });
  clickIn(scriptDialog, "cmdWaveFiles");
  // Cancel drops the delete, yet the prompt set's save already reached the common module, so
  // CompleteEdit still reports true and the canvas is marked changed.
  clickIn(scriptDialog, "cmdCancel");
  EXPECT_EQ(common()->BeepFileName(), "/p/beep2.wav");
  EXPECT_EQ(linkedScripts(*common()), QStringList({"/s/a.qvs"}));
  ASSERT_EQ(completed->count(), 1);
  EXPECT_TRUE(completed->at(0).at(0).toBool());
  EXPECT_TRUE(canvas->isChanged());
}
