// What is particular to the start, play, digit-menu, number-input, record,
// transfer and end-call dialogs.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>

#include "DialogTestFixture.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowsmith/shell/CommonDialog.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

// Adds three shortcuts for the prompt dialogs: the option radio array, whether a named control is
// enabled, and writing a stored property straight into the box's module before its dialog is
// opened.
class FlowsmithDialogPrompt : public DialogTestFixture {
 public:
  // optTTS is a control array. In these tests element 0 goes with the text field txtTTS and
  // element 1 with the wave-file controls.
  QRadioButton* option(int index) { return control<QRadioButton>(QStringLiteral("optTTS"), index); }
  // Looks the control up as a plain QWidget, so labels, fields and buttons can all be checked the
  // same way.
  bool enabled(const QString& name) { return control<QWidget>(name)->isEnabled(); }
  // Bypasses the dialog entirely, so a test can plant any stored value before opening it,
  // including out-of-range numbers and non-numeric text.
  void setValue(int box, const QString& property, const QVariant& stored) {
    moduleOf(box).Properties().Item(property).setValue(stored);
  }
};

// A new play box opens on option 0, with the wave-file controls disabled. Switching to option 1
// swaps which controls are enabled. With no other edit, OK still reports a change and stores
// isTextMsg as false.
TEST_F(FlowsmithDialogPrompt, PromptOptionsEnableTheirFieldsAndAnOptionAloneSaves) {
  const int box = place(mtPlayClass, 3000, 2400);
  ASSERT_NE(openDialog(box), nullptr);
  EXPECT_TRUE(option(0)->isChecked());
  for (const char* name : {"lblWaveFile", "txtWaveFile", "cmdBrowse"})
    EXPECT_FALSE(enabled(QString::fromLatin1(name))) << name;
  EXPECT_TRUE(enabled(QStringLiteral("txtTTS")));
  QTest::mouseClick(option(1), Qt::LeftButton);
  for (const char* name : {"lblWaveFile", "txtWaveFile", "cmdBrowse", "cmdPlay"})
    EXPECT_TRUE(enabled(QString::fromLatin1(name))) << name;
  EXPECT_FALSE(enabled(QStringLiteral("lblTTS")));
  EXPECT_FALSE(enabled(QStringLiteral("txtTTS")));
  saveScreenshot(*dialog, QStringLiteral("play-wave-option"));
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(value(box, QStringLiteral("isTextMsg")).toBool(), false);
}

// The fake file dialog answers twice. The first empty string stands for a cancelled browse; the
// second answer is a path in the scratch folder.
TEST_F(FlowsmithDialogPrompt, BrowseKeepsTheFieldWhenCancelledAndTakesAChosenFile) {
  const int box = place(mtRecordClass, 3000, 2400);
  setValue(box, QStringLiteral("isTextMsg"), false);
  setValue(box, QStringLiteral("FileName"), QStringLiteral("prompts/old.wav"));
  const QString chosen = QDir(testenv::scratchFolder()).filePath(QStringLiteral("new.wav"));
  fakes.files->answers = {QString(), chosen};
  // Seeds the main window's shared file dialog with an unrelated earlier name. Request 0 below
  // carrying an empty fileName shows that browsing does not start from that name.
  main->dlgCommonDialog()->FileName = QStringLiteral("/earlier/choice.qvs");
  ASSERT_NE(openDialog(box), nullptr);
  click(QStringLiteral("cmdBrowse"));
  ASSERT_EQ(fakes.files->requests.size(), 1);
  EXPECT_EQ(fakes.files->requests[0].title, QStringLiteral("Select Wav File"));
  EXPECT_EQ(fakes.files->requests[0].fileName, QString());
  EXPECT_TRUE(fakes.files->requests[0].filter.contains(QStringLiteral("*.wav")));
  EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtWaveFile"))->text(),
            QStringLiteral("prompts/old.wav"));
  // A cancelled browse leaves both the field text and the changed flag as they were.
  EXPECT_FALSE(dialog->changed());
  click(QStringLiteral("cmdBrowse"));
  EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtWaveFile"))->text(), chosen);
  // The main window's shared file dialog keeps the choice for the next browse.
  EXPECT_EQ(main->dlgCommonDialog()->FileName, chosen);
  // The chosen file is also written back to the shared dialog, along with the title used for the
  // request.
  EXPECT_EQ(main->dlgCommonDialog()->DialogTitle, QStringLiteral("Select Wav File"));
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(value(box, QStringLiteral("FileName")).toString(), chosen);
}

// Previewing speaks the text exactly as typed, braces and newline included. With the wave option
// and a missing file, it shows one "File Not Found " message. Neither kind of preview marks the
// dialog changed, so OK then reports no modification.
TEST_F(FlowsmithDialogPrompt, PreviewSpeaksTextAsTypedAndReportsMissingFiles) {
  const int box = place(mtPlayClass, 3000, 2400);
  ASSERT_NE(openDialog(box), nullptr);
  auto* text = control<QPlainTextEdit>(QStringLiteral("txtTTS"));
  text->setPlainText(QStringLiteral("Hello {caller}\nbye"));
  // The changed flag is cleared after each setup edit, so that only the preview's own effect on it
  // is measured.
  dialog->setChanged(false);
  click(QStringLiteral("cmdPlay"));
  EXPECT_EQ(fakes.previews->spoken, QStringList{QStringLiteral("Hello {caller}\nbye")});
  QTest::mouseClick(option(1), Qt::LeftButton);
  dialog->setChanged(false);
  typeInto(QStringLiteral("txtWaveFile"), QStringLiteral("  no/such/file.wav  "));
  dialog->setChanged(false);
  click(QStringLiteral("cmdPlay"));
  // The expected message keeps its trailing space exactly as the dialog shows it.
  EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("File Not Found ")});
  EXPECT_FALSE(dialog->changed());
  pressOk();
  EXPECT_TRUE(closedWith(false));
}

// Every spin box shows a stored 0 as 1 and a value beyond 60 as 60, and
// saves what it shows.
TEST_F(FlowsmithDialogPrompt, SpinBoxesKeepTheirValuesWithinOneToSixty) {
  // Each row names a module kind, the spin box its dialog shows, and the property that spin box
  // saves.
  const struct {
    int kind;
    const char* spinBox;
    const char* property;
  } spins[] = {
      {mtPlayClass, "txtReplayCount", "ReplayCount"}, {mtPlayClass, "txtPauseBetn", "PauseBetn"},
      {mtDigitClass, "txtTimeOut", "TimeOut"},        {mtNumberClass, "txtMinDigits", "MinLength"},
      {mtNumberClass, "txtMaxDigits", "MaxLength"},   {mtNumberClass, "txtTimeOut", "TimeOut"},
      {mtRecordClass, "txtRecordLen", "RecordLen"},
  };
  // Each row's box is placed 2400 further right than the previous one, so every box gets its own
  // spot on the canvas.
  float x = 3000;
  for (const auto& spin : spins) {
    SCOPED_TRACE(spin.property);
    const int box = place(spin.kind, x, 2400);
    x += 2400;
    // Each spin box is tried twice on the same box. A stored 0 must show and save 1; a stored 75
    // must show and save 60.
    for (const auto& [stored, shown] : {std::pair{QVariant(0), 1}, std::pair{QVariant(75), 60}}) {
      setValue(box, QString::fromLatin1(spin.property), stored);
      // Storing the same value in both MinLength and MaxLength makes both show the same clamped
      // number, for example 60 and 60. The minimum-above-maximum refusal therefore never blocks OK
      // here.
      if (spin.kind == mtNumberClass) {  // keep the length check out of the way
        setValue(box, QStringLiteral("MinLength"), stored);
        setValue(box, QStringLiteral("MaxLength"), stored);
      }
      ASSERT_NE(openDialog(box), nullptr);
      EXPECT_EQ(control<QSpinBox>(QString::fromLatin1(spin.spinBox))->value(), shown);
      // Appending "x" to the name marks the dialog changed, so OK saves. What gets saved is the
      // spin box's shown value, not the stored one.
      QTest::keyClicks(control<QLineEdit>(QStringLiteral("txtModuleName")), QStringLiteral("x"));
      pressOk();
      ASSERT_TRUE(closedWith(true));
      EXPECT_EQ(value(box, QString::fromLatin1(spin.property)).toInt(), shown);
    }
  }
}

// Non-numeric stored text opens as 1, the same as a stored 0 does.
TEST_F(FlowsmithDialogPrompt, UnreadableStoredNumberOpensAsOne) {
  const int box = place(mtPlayClass, 3000, 2400);
  setValue(box, QStringLiteral("ReplayCount"), QStringLiteral("abc"));
  ASSERT_NE(openDialog(box), nullptr);
  EXPECT_EQ(control<QSpinBox>(QStringLiteral("txtReplayCount"))->value(), 1);
}

// Three cases run on one box. A valid name with minimum 5 above maximum 4 gives the length
// message. An empty name with the same 5 and 4 gives only "Invalid Name", so the name check runs
// first and stops the length check. 4 and 4 pass.
TEST_F(FlowsmithDialogPrompt, NumberLengthsAreCheckedAfterTheName) {
  const struct {
    QString name;
    int minimum, maximum;
    QStringList messages;
  } cases[] = {
      {QStringLiteral("Num A"),
       5,
       4,
       {QStringLiteral("Minimum length of digit is greater then maximum length")}},
      {QString(), 5, 4, {QStringLiteral("Invalid Name")}},
      {QStringLiteral("Num A"), 4, 4, {}},
  };
  const int box = place(mtNumberClass, 3000, 2400);
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name.toStdString() + " " + std::to_string(entry.minimum));
    // Messages are cleared so that each case compares only the messages it caused itself.
    fakes.messages->shown.clear();
    ASSERT_NE(openDialog(box), nullptr);
    typeInto(QStringLiteral("txtModuleName"), entry.name);
    control<QSpinBox>(QStringLiteral("txtMinDigits"))->setValue(entry.minimum);
    control<QSpinBox>(QStringLiteral("txtMaxDigits"))->setValue(entry.maximum);
    pressOk();
    EXPECT_EQ(messageTexts(), entry.messages);
    if (!entry.messages.isEmpty()) {
      EXPECT_EQ(fakes.messages->shown[0].icon, QMessageBox::Critical);
      EXPECT_TRUE(dialog->isVisible());
      // A refused OK writes nothing, so MinLength keeps the 0 the new box started with.
      EXPECT_EQ(value(box, QStringLiteral("MinLength")).toInt(), 0);
      // Cancelling closes the dialog, so the next openDialog finds a freshly opened one.
      pressCancel();
    } else {
      EXPECT_TRUE(closedWith(true));
      EXPECT_EQ(value(box, QStringLiteral("MinLength")).toInt(), 4);
    }
  }
}

// Leading and trailing spaces are trimmed from the predefined number, while the module name is
// kept exactly as typed, spaces included.
TEST_F(FlowsmithDialogPrompt, NumberStoresPredefinedNumberTrimmedAndNameAsTyped) {
  const int box = place(mtNumberClass, 3000, 2400);
  ASSERT_NE(openDialog(box), nullptr);
  typeInto(QStringLiteral("txtPreDefBuffer"), QStringLiteral("  12{caller}  "));
  typeInto(QStringLiteral("txtModuleName"), QStringLiteral(" Num B "));
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(value(box, QStringLiteral("PreDefBuffer")).toString(), QStringLiteral("12{caller}"));
  EXPECT_EQ(canvas->cmVexaModule(box)->ModuleClass()->ModuleName(), QStringLiteral(" Num B "));
}

// Tab leaves the prompt text instead of typing into it, in every dialog
// with a prompt.
TEST_F(FlowsmithDialogPrompt, TabLeavesThePromptText) {
  // Covers every kind whose dialog has a txtTTS prompt field, the end call among them.
  for (int kind : {mtPlayClass, mtDigitClass, mtNumberClass, mtRecordClass, mtTransferClass,
                   mtTerminate}) {
    SCOPED_TRACE(kind);
    // The end call uses the canvas's existing box 1 rather than placing a new box.
    const int box = kind == mtTerminate ? 1 : place(kind, 3000, 2400);
    ASSERT_NE(openDialog(box), nullptr);
    auto* text = control<QPlainTextEdit>(QStringLiteral("txtTTS"));
    text->setFocus();
    QTest::keyClicks(text, "Hello");
    // keyClicks delivers keys straight to the given widget even without focus. So "Hello!" shows
    // that the Tab inserted no tab character, and hasFocus shows that focus moved on.
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClicks(text, "!");
    EXPECT_EQ(text->toPlainText(), "Hello!");
    EXPECT_FALSE(text->hasFocus());
    pressCancel();
  }
}

// The two pages of the digit-menu and number-input dialogs share one size.
TEST_F(FlowsmithDialogPrompt, TwoPageDialogsKeepTheirHeightOnEitherPage) {
  for (int kind : {mtDigitClass, mtNumberClass}) {
    SCOPED_TRACE(kind);
    ASSERT_NE(openDialog(place(kind, 3000, 2400)), nullptr);
    // Waits for the window to be shown, so the sizes read afterwards are the real laid-out ones.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* tabs = control<QTabBar>(QStringLiteral("ciaTabControl1"));
    const QSize onPlay = dialog->size();
    const QSize hintOnPlay = dialog->sizeHint();
    // Switching to page 1 and re-fitting must change neither the size hint nor the size. Switching
    // back to page 0 must not change the size either.
    tabs->setCurrentIndex(1);
    dialog->adjustSize();
    EXPECT_EQ(dialog->sizeHint(), hintOnPlay);
    EXPECT_EQ(dialog->size(), onPlay);
    tabs->setCurrentIndex(0);
    dialog->adjustSize();
    EXPECT_EQ(dialog->size(), onPlay);
    pressCancel();
  }
}

TEST_F(FlowsmithDialogPrompt, DigitMenuOpensOnPlayPageAndJoinsKeysToOneArrow) {
  const int box = place(mtDigitClass, 3000, 2400);
  const int target = place(mtPlayClass, 6000, 2400);
  ASSERT_NE(openDialog(box), nullptr);
  auto* tabs = control<QTabBar>(QStringLiteral("ciaTabControl1"));
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);
  // fraDigitProp is a control array holding one frame per page; only the current page's frame is
  // visible.
  EXPECT_TRUE(control<QWidget>(QStringLiteral("fraDigitProp"), 1)->isVisible());
  EXPECT_FALSE(control<QWidget>(QStringLiteral("fraDigitProp"), 0)->isVisible());
  // Switching pages on its own does not count as an edit.
  EXPECT_FALSE(dialog->changed());
  saveScreenshot(*dialog, QStringLiteral("digit-flow-page"));
  // cboFlow elements 1, 5 and 11 are the lists for OnDigit1, OnDigit5 and OnHash. All three are
  // pointed at the same target, which must yield exactly one new arrow.
  for (int key : {1, 5, 11}) chooseLink(control<QComboBox>(QStringLiteral("cboFlow"), key), target);
  const int arrowsBefore = arrowCount();
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(arrowCount(), arrowsBefore + 1);
  // A stored link is the target's caption in square brackets.
  const QString link =
      QLatin1Char('[') + canvas->cmVexaModule(target)->Caption() + QLatin1Char(']');
  for (const char* property : {"OnDigit1", "OnDigit5", "OnHash"})
    EXPECT_EQ(value(box, QString::fromLatin1(property)).toString(), link) << property;
  EXPECT_EQ(value(box, QStringLiteral("OnDigit2")).toString(), QString());
  // The untouched TimeOut is saved as the 1 the spin box shows.
  EXPECT_EQ(value(box, QStringLiteral("TimeOut")).toInt(), 1);

  // Reopening returns to the play page and shows the saved link in element 5's list.
  ASSERT_NE(openDialog(box), nullptr);
  EXPECT_EQ(control<QTabBar>(QStringLiteral("ciaTabControl1"))->currentIndex(), 0);
  EXPECT_TRUE(control<QWidget>(QStringLiteral("fraDigitProp"), 0)->isVisible());
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboFlow"), 5)->currentData().toInt(), target);
}

TEST_F(FlowsmithDialogPrompt, TransferStoresExtensionAsTypedAndNoLink) {
  const int box = place(mtTransferClass, 3000, 2400);
  ASSERT_NE(openDialog(box), nullptr);
  saveScreenshot(*dialog, QStringLiteral("transfer"));
  typeInto(QStringLiteral("txtExtNo"), QStringLiteral(" 12a# "));
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_EQ(value(box, QStringLiteral("DefaultExt")).toString(), QStringLiteral(" 12a# "));
  // Every entry of the box's row in the link matrix is at most 0, meaning the transfer box draws
  // no arrow.
  for (int j = 0; j <= canvas->drawLine().UpperBound(); ++j)
    EXPECT_LE(canvas->drawLine().LineMatrix(box, j), 0);
}

// The end box's dialog opens titled "End Call", on option 0 with empty fields and no name field.
// OK saves the prompt text, shows no message and leaves the name unchanged.
TEST_F(FlowsmithDialogPrompt, EndDialogSavesThePromptAndNeverTheName) {
  ASSERT_NE(openDialog(1), nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("End Call"));
  EXPECT_TRUE(option(0)->isChecked());
  EXPECT_TRUE(control<QPlainTextEdit>(QStringLiteral("txtTTS"))->toPlainText().isEmpty());
  EXPECT_TRUE(control<QLineEdit>(QStringLiteral("txtWaveFile"))->text().isEmpty());
  EXPECT_EQ(control<QLineEdit>(QStringLiteral("txtModuleName")), nullptr);
  QTest::keyClicks(control<QPlainTextEdit>(QStringLiteral("txtTTS")), QStringLiteral("Goodbye"));
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_TRUE(messageTexts().isEmpty());
  EXPECT_EQ(value(1, QStringLiteral("TextToPlay")).toString(), QStringLiteral("Goodbye"));
  EXPECT_EQ(canvas->cmVexaModule(1)->ModuleClass()->ModuleName(), QStringLiteral("End Call"));
}

// The start list preselects "End Call" and never offers box 0 itself. Choosing another box and
// then box 1 again is no net change, so OK reports nothing modified and the snapshot is unchanged.
TEST_F(FlowsmithDialogPrompt, StartDialogWritesOnlyADifferentSelection) {
  const int box = place(mtPlayClass, 3000, 2400);
  const Snapshot before = snapshot(0);
  ASSERT_NE(openDialog(0), nullptr);
  auto* list = control<QComboBox>(QStringLiteral("cboCurrModule"));
  EXPECT_EQ(list->currentText(), QStringLiteral("End Call"));
  EXPECT_EQ(list->findData(0), -1);
  chooseLink(list, box);
  chooseLink(list, 1);
  pressOk();
  EXPECT_TRUE(closedWith(false));
  EXPECT_EQ(snapshot(0), before);

  // "[Nowhere]" matches no box's caption, so the list opens with nothing selected. OK must then
  // leave the stored text untouched.
  setValue(0, QStringLiteral("NextModule"), QStringLiteral("[Nowhere]"));
  ASSERT_NE(openDialog(0), nullptr);
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboCurrModule"))->currentIndex(), -1);
  pressOk();
  EXPECT_TRUE(closedWith(false));
  EXPECT_EQ(value(0, QStringLiteral("NextModule")).toString(), QStringLiteral("[Nowhere]"));
}

// OnFinish stored in lower case still selects box 1, and saving rewrites it with the caption's own
// letter case. Ticking a check box counts as a change.
TEST_F(FlowsmithDialogPrompt, RecordSavesCheckBoxesAndKeepsLinksInOtherLetterCase) {
  const int box = place(mtRecordClass, 3000, 2400);
  setValue(box, QStringLiteral("OnFinish"), QStringLiteral("[end call]"));
  ASSERT_NE(openDialog(box), nullptr);
  saveScreenshot(*dialog, QStringLiteral("record"));
  EXPECT_EQ(control<QComboBox>(QStringLiteral("cboNext"))->currentData().toInt(), 1);
  EXPECT_FALSE(control<QCheckBox>(QStringLiteral("chkPlayBeep"))->isChecked());
  click(QStringLiteral("chkStopRecordOnDigit"));
  EXPECT_TRUE(dialog->changed());
  pressOk();
  ASSERT_TRUE(closedWith(true));
  EXPECT_TRUE(value(box, QStringLiteral("StopOnDigit")).toBool());
  EXPECT_FALSE(value(box, QStringLiteral("PlayBeep")).toBool());
  EXPECT_EQ(value(box, QStringLiteral("OnFinish")).toString(), QStringLiteral("[End Call]"));
  EXPECT_EQ(value(box, QStringLiteral("RecordLen")).toInt(), 1);
}
