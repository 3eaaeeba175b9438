// Launching property dialogs from the canvas and applying what they report,
// the name check every dialog uses, and the audio previews.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "DesignerFixture.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/clsModules.h"
#include "flowsmith/shell/DesignerServices.h"
#include "flowsmith/shell/QtMessagePresenter.h"
#include "flowsmith/shell/ScriptDialog.h"
#include "flowsmith/shell/SpeechPromptPreview.h"
#include "flowsmith/shell/modCommon.h"
#include "platform/speech/device/DeviceOutput.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

namespace {

class FlowsmithDialogs : public DesignerFixture {
 protected:
  // After this, opening that kind's properties builds a TestModuleDialog, which also becomes
  // TestModuleDialog::last.
  void useTestDialog(int kind) {
    ModuleDialogRegistry::instance().registerModuleDialog(
        kind, [](QWidget* owner) { return new TestModuleDialog(owner); });
  }
  // Returns the most recently built test dialog. This can be an older one if no new dialog was
  // built, or null if that dialog has been destroyed.
  TestModuleDialog* openDialogOf(int index) {
    emit canvas->cmVexaModule(index)->ShowProperty();
    return TestModuleDialog::last.data();
  }
};

// ---- the name check ----------------------------------------------------------

struct NameCase {
  // name is the candidate text, editedBox the index of the box being renamed, and refusal the
  // expected message text.
  const char* name;
  int editedBox;
  const char* refusal;  // nullptr when accepted
};

class FlowsmithNameCheck : public FlowsmithDialogs,
                           public ::testing::WithParamInterface<NameCase> {};

// Five Play boxes fill indexes 2 to 6. Deleting box 3 frees "Play 3" while "Play 6" stays taken.
// Messages are cleared so only the box from the check itself is counted.
TEST_P(FlowsmithNameCheck, RefusesEmptyReservedAndTakenNames) {
  const NameCase& c = GetParam();
  for (int i = 0; i < 5; ++i) place(3, 4000, 800 + 1000 * i);  // Play 2 .. Play 6
  canvas->cmVexaModule(3)->setFocus();
  canvas->DeleteModule();
  fakes.messages->shown.clear();

  const bool accepted = modCommon::ValidateModuleName(
      canvas->cmVexaModule(c.editedBox)->ModuleClass(), *canvas, QString::fromUtf8(c.name));
  EXPECT_EQ(accepted, c.refusal == nullptr);
  if (c.refusal) {
    ASSERT_EQ(fakes.messages->shown.size(), 1);
    EXPECT_EQ(fakes.messages->shown[0].text, c.refusal);
    EXPECT_EQ(fakes.messages->shown[0].icon, QMessageBox::Critical);
  } else {
    EXPECT_TRUE(fakes.messages->shown.isEmpty());
  }
}

// Blank names and LinkScript in any case or padding are invalid. Another box's name is a duplicate
// ignoring case and outer spaces. A box may keep its own name in any form, e.g. "play 2 " for box
// 2 and "Connected" for box 0. "Play 3" is free once its box is gone.
INSTANTIATE_TEST_SUITE_P(
    Names, FlowsmithNameCheck,
    ::testing::Values(NameCase{"", 2, "Invalid Name"}, NameCase{"   ", 2, "Invalid Name"},
                      NameCase{" LinkScript ", 2, "Invalid Name"},
                      NameCase{"linkscript", 2, "Invalid Name"},
                      NameCase{"Connected", 2, "Duplicate Name"},
                      NameCase{"connected", 2, "Duplicate Name"},
                      NameCase{" End Call ", 2, "Duplicate Name"},
                      NameCase{"PLAY 6", 2, "Duplicate Name"}, NameCase{"Play 3", 2, nullptr},
                      NameCase{"Play 2", 2, nullptr}, NameCase{"play 2 ", 2, nullptr},
                      NameCase{"Connected", 0, nullptr}, NameCase{"Welcome", 2, nullptr}));

// ---- launching and applying --------------------------------------------------

TEST_F(FlowsmithDialogs, OpenDialogHoldsTheCanvasAndItsCommands) {
  useTestDialog(mtPlayClass);
  const int play = place(3, 4000, 1500);
  // No file answer is queued, so the save is cancelled and the placed box keeps the canvas
  // changed.
  canvas->SaveScript();  // cancelled: the canvas stays changed
  TestModuleDialog* dialog = openDialogOf(play);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->index(), play);
  EXPECT_EQ(dialog->node, canvas->cmVexaModule(play)->ModuleClass());
  EXPECT_EQ(dialog->drawLine, &canvas->drawLine());
  EXPECT_EQ(dialog->canvas, canvas);
  // While the dialog is up, it belongs to the main window and the canvas is disabled and in
  // editing mode.
  EXPECT_EQ(dialog->parentWidget(), main.get());
  EXPECT_FALSE(canvas->isEnabled());
  EXPECT_TRUE(canvas->isEditing());

  // The main window's commands leave the canvas alone while the dialog is open.
  const int requests = fakes.files->requests.size();
  canvas->cmVexaModule(play)->setFocus();
  for (const char* command : {"mnuEditDelete", "mnuFileSave", "mnuEditProperty", "mnuFileClose"})
    main->findChild<QAction*>(command)->trigger();
  EXPECT_TRUE(fakes.messages->shown.isEmpty());
  EXPECT_EQ(fakes.files->requests.size(), requests);
  EXPECT_NE(canvas->cmVexaModule(play), nullptr);
  // Closing the canvas's subwindow is refused while its dialog is open.
  EXPECT_FALSE(main->mdiArea()->currentSubWindow()->close());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(fakes.messages->shown.isEmpty()) << "closing brings the dialog forward, no prompt";

  // Cancel reports no change, and the earlier changes still count.
  dialog->reject();
  // Reject re-enables the canvas and ends editing, but does not clear the changed flag set by the
  // placement.
  EXPECT_TRUE(canvas->isEnabled());
  EXPECT_FALSE(canvas->isEditing());
  EXPECT_TRUE(canvas->isChanged());
  EXPECT_EQ(canvas->cmVexaModule(play)->Caption(), "Play 2");
}

TEST_F(FlowsmithDialogs, RenameUpdatesCaptionArrowsAndLinksToTheModule) {
  // link writes box 0's NextModule through a test dialog registered for the start box's kind and
  // sets the 0 to play cell in the matrix.
  const int play = place(3, 4500, 2000);
  link(0, "NextModule", play);
  useTestDialog(mtPlayClass);
  const int arrowToPlay = canvas->drawLine().LineMatrix(0, play);
  // Renames play and links it to box 1, so the arrows are 0 to play and play to 1.
  openDialogOf(play)->finish("Welcome", {{"NextModule", 1}});

  EXPECT_TRUE(canvas->isEnabled());
  EXPECT_EQ(canvas->cmVexaModule(play)->Caption(), "Welcome");
  // Stored link values are the target's name in brackets, and the rename rewrites the value held
  // by box 0.
  EXPECT_EQ(ModuleLinks::value(*canvas->cmVexaModule(0)->ModuleClass(), "NextModule"), "[Welcome]");
  // The rename keeps the incoming arrow's index.
  EXPECT_EQ(canvas->drawLine().LineMatrix(0, play), arrowToPlay);
  expectRoutedArrow(play, 1);
  EXPECT_EQ(arrowCount(), 2);
  EXPECT_TRUE(canvas->isChanged());

  // Editing again re-creates the box's outgoing arrows only.
  openDialogOf(play)->finish(QString(), {{"NextModule", play}});
  // The second finish zeroes play's row before linking play to itself. So play to 1 is gone, the
  // self link is routed, and the count stays at 2 because 0 to play is untouched.
  EXPECT_EQ(canvas->drawLine().LineMatrix(play, 1), 0);
  expectRoutedArrow(play, play);
  EXPECT_EQ(arrowCount(), 2);
}

TEST_F(FlowsmithDialogs, RenameReachesLinksInAnyLetterCaseAndSharedArrows) {
  // Connected links to "[menu]" in lower case. Menu links two keys to Play 2 in two letter cases.
  // LinkScript carries no position.
  const QString path = QDir(testenv::scratchFolder()).filePath("rename.qvs");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[Connected]\r\nType=1\r\nNextModule=[menu]\r\nTop=600\r\nLeft=1000\r\n\r\n"
      "[End Call]\r\nType=0\r\nTop=6000\r\nLeft=1000\r\n\r\n"
      "[Menu]\r\nType=4\r\nOnDigit1=[Play 2]\r\nOnDigit2=[PLAY 2]\r\nTop=2000\r\nLeft=1000\r\n\r\n"
      "[Play 2]\r\nType=3\r\nTop=4000\r\nLeft=4000\r\n\r\n"
      "[LinkScript]\r\nType=98\r\n\r\n");
  file.close();
  canvas->OpenScript(path);
  // boxIndexNamed matches exact case, so these use the section names as written.
  const int menu = boxIndexNamed(*canvas, "Menu");
  const int play = boxIndexNamed(*canvas, "Play 2");
  ASSERT_GE(menu, 2);
  // The two arrows are Connected to Menu and Menu to Play 2.
  EXPECT_EQ(arrowCount(), 2) << "the two keys to one box share an arrow";
  expectRoutedArrow(0, menu);

  useTestDialog(mtPlayClass);
  // Both differently cased references to "Play 2" are rewritten to the new name.
  openDialogOf(play)->finish("Goodbye", {});
  const auto& node = *canvas->cmVexaModule(menu)->ModuleClass();
  EXPECT_EQ(ModuleLinks::value(node, "OnDigit1"), "[Goodbye]");
  EXPECT_EQ(ModuleLinks::value(node, "OnDigit2"), "[Goodbye]");
  useTestDialog(mtDigitClass);
  // Renaming Menu has to reach Connected's lower-case "[menu]" link.
  openDialogOf(menu)->finish("Main Menu", {{"OnDigit1", play}});
  EXPECT_EQ(ModuleLinks::value(*canvas->cmVexaModule(0)->ModuleClass(), "NextModule"),
            "[Main Menu]");
}

// A script-wide dialog that accepts with a change at once.
class AcceptingScriptDialog : public ScriptDialog {
 public:
  using ScriptDialog::ScriptDialog;
  // Accepts with a change inside Popup itself and keeps the node it was given, so the test can
  // check which node the menu command passed.
  bool Popup(const Node& aobjModuleClass) override {
    given = aobjModuleClass;
    setChanged(true);
    accept();
    return true;
  }
  static inline Node given;
};

TEST_F(FlowsmithDialogs, EndAndScriptWideDialogsMarkTheCanvasChanged) {
  useTestDialog(mtTerminate);
  // Finishing with no name and no links keeps the caption but still marks the canvas changed.
  openDialogOf(1)->finish(QString(), {});
  EXPECT_TRUE(canvas->isEnabled());
  EXPECT_TRUE(canvas->isChanged());
  EXPECT_EQ(canvas->cmVexaModule(1)->Caption(), "End Call");

  for (const char* item : {"mnuWaveFiles", "mnuProperty"}) {
    const QString path = QDir(testenv::scratchFolder()).filePath(QString(item) + ".qvs");
    // One queued path lets SaveScript(true) succeed, so each menu item is tried from a saved
    // canvas and must set the changed flag itself.
    fakes.files->answers = {path};
    ASSERT_TRUE(canvas->SaveScript(true));
    const auto which = QString(item) == "mnuWaveFiles"
                           ? ModuleDialogRegistry::ScriptWide::WaveFiles
                           : ModuleDialogRegistry::ScriptWide::LinkedScripts;
    ModuleDialogRegistry::instance().registerScriptDialog(
        which, [](QWidget* owner) { return new AcceptingScriptDialog(owner); });
    // Reset so a node left from the previous item cannot satisfy the check.
    AcceptingScriptDialog::given = nullptr;
    main->findChild<QAction*>(item)->trigger();
    EXPECT_EQ(AcceptingScriptDialog::given, canvas->commonModule()) << item;
    EXPECT_TRUE(canvas->isChanged()) << item;
    EXPECT_TRUE(canvas->isEnabled()) << item;
  }
}

TEST_F(FlowsmithDialogs, KindWithoutItsOwnDialogGetsTheNameDialog) {
  // No dialog is registered for this kind, so ShowProperty falls back to the generic dialog named
  // GenericModuleDialog.
  const int play = place(3, 4000, 1500);
  emit canvas->cmVexaModule(play)->ShowProperty();
  auto* dialog = main->findChild<ModuleDialog*>("GenericModuleDialog");
  ASSERT_NE(dialog, nullptr);
  auto* name = dialog->findChild<QLineEdit*>("txtModuleName");
  EXPECT_EQ(name->text(), "Play 2");
  name->setText("End Call");
  dialog->findChild<QPushButton*>("cmdOk")->click();
  // "End Call" belongs to box 1, so OK is refused with a Duplicate Name message.
  EXPECT_EQ(fakes.messages->shown.last().text, "Duplicate Name");
  EXPECT_FALSE(canvas->isEnabled()) << "a refused name keeps the dialog open";
  name->setText("Greeting");
  dialog->findChild<QPushButton*>("cmdOk")->click();
  EXPECT_TRUE(canvas->isEnabled());
  EXPECT_EQ(canvas->cmVexaModule(play)->Caption(), "Greeting");
}

// ---- previews -----------------------------------------------------------------

TEST_F(FlowsmithDialogs, PreviewsReportMissingFilesAndVoices) {
  // The message text keeps its trailing space, and nothing reaches the player.
  modCommon::PlayWaveFile(QDir(testenv::scratchFolder()).filePath("missing.wav"));
  EXPECT_EQ(fakes.messages->shown.last().text, "File Not Found ");
  EXPECT_EQ(fakes.messages->shown.last().icon, QMessageBox::Critical);
  EXPECT_TRUE(fakes.previews->played.isEmpty());

  // A stored path with "\" and other letter case finds the file.
  ASSERT_TRUE(QDir(testenv::scratchFolder()).mkpath("Greeting"));
  const QString wave = QDir(testenv::scratchFolder()).filePath("Greeting/beep.wav");
  QFile(wave).open(QIODevice::WriteOnly);
  // The stored path uses backslashes and other letter case. played records the path as it exists
  // on disk.
  modCommon::PlayWaveFile(QDir::toNativeSeparators(testenv::scratchFolder()) +
                          "\\greeting\\BEEP.wav");
  EXPECT_EQ(fakes.previews->played, QStringList{wave});

  // Speech text, variable markers included, reaches the preview unchanged.
  EXPECT_TRUE(modCommon::SpeakText("Welcome @VAR[1]"));
  EXPECT_EQ(fakes.previews->spoken, QStringList{"Welcome @VAR[1]"});
  // A preview that cannot start is reported by its number and description.
  fakes.previews->failure = {PreviewFailure::kNoSoundDevice, "no sound device"};
  EXPECT_FALSE(modCommon::SpeakText("Hello"));
  EXPECT_EQ(fakes.messages->shown.last().text, "1 no sound device");
  EXPECT_EQ(fakes.messages->shown.last().icon, QMessageBox::Critical);
  fakes.previews->failure = {PreviewFailure::kWaveFileFailed, "unreadable sound file"};
  modCommon::PlayWaveFile(wave);
  EXPECT_EQ(fakes.messages->shown.last().text, "3 unreadable sound file");
  fakes.previews->failure = {};
  // With no voices installed, SpeakText fails with exactly one message, even though no failure is
  // set.
  fakes.previews->voices = 0;
  fakes.messages->shown.clear();
  EXPECT_FALSE(modCommon::SpeakText("Hello"));
  ASSERT_EQ(fakes.messages->shown.size(), 1);
  EXPECT_EQ(fakes.messages->shown[0].text, "No TTS Voice Found");
}

// The speech layer's own preview on a machine without a sound device.
TEST(FlowsmithSpeechPreview, WithoutASoundDeviceFailsWithNumberAndDescription) {
  // The test only means something where the output device cannot be opened.
  if (speech::DeviceOutput().open()) GTEST_SKIP() << "this machine has a sound device";
  const QString wave = QStringLiteral(IVR_SOURCE_DIR) + "/data/Greeting/beep.wav";
  SpeechPromptPreview preview;
  PreviewFailure failure;
  EXPECT_FALSE(preview.speakText("Hello", &failure));
  // The missing device is reported the same way for speech and for a wave file.
  EXPECT_EQ(failure.text(), "1 no sound device");
  failure = {};
  EXPECT_FALSE(preview.playWaveFile(wave, &failure));
  EXPECT_EQ(failure.text(), "1 no sound device");
}

// ---- the message boxes themselves ------------------------------------------------

// What a real message box showed: its title, icon and width.
struct SeenBox {
  QString title;
  QImage icon;
  int width = 0;
};

// Runs trigger, which shows one real message box, and answers that box.
SeenBox seeBox(const std::function<void()>& trigger) {
  // While trigger runs the box's modal loop, the 10 ms timer keeps firing. It finds the active
  // QMessageBox, copies its title, 32-pixel icon and width, then closes it with Ok. If no box
  // shows, seen stays empty with width 0, which fails the caller's checks.
  SeenBox seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A modal box can be active before it is visible; its size is read only once it shows.
    if (!box || !box->isVisible()) return;
    seen = {box->windowTitle(), box->windowIcon().pixmap(32).toImage(), box->width()};
    box->done(QMessageBox::Ok);
  });
  poll.start(10);
  // A box that never shows up must not hang the test.
  QTimer::singleShot(5000, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  trigger();
  return seen;
}

TEST_F(FlowsmithDialogs, EveryMessageBoxCarriesTheIconAndIsWideEnoughForItsTitle) {
  // Real boxes are shown from here on, while the preview and file fakes stay installed.
  DesignerServices::setMessages(std::make_unique<QtMessagePresenter>());
  fakes.messages = nullptr;  // gone with the fake presenter
  const auto start = canvas->cmVexaModule(0)->ModuleClass();
  const QString missing = QDir(testenv::scratchFolder()).filePath("missing.wav");
  const struct {
    const char* what;
    std::function<void()> trigger;
  } cases[] = {
      {"Invalid Name", [&] { modCommon::ValidateModuleName(start, *canvas, "  "); }},
      {"Duplicate Name", [&] { modCommon::ValidateModuleName(start, *canvas, "End Call"); }},
      {"File Not Found ", [&] { modCommon::PlayWaveFile(missing); }},
      {"no sound device",
       [&] {
         // The failure comes from the fake preview, but the message about it goes through the real
         // presenter.
         fakes.previews->failure = {PreviewFailure::kNoSoundDevice, "no sound device"};
         modCommon::SpeakText("Hello");
       }},
      {"help", [&] { main->findChild<QAction*>("mnuHelpContents")->trigger(); }},
  };
  // Read at the same 32-pixel size as the seen icon so the two images can be compared.
  const QImage programIcon = frmAppMain::programIcon().pixmap(32).toImage();
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  for (const auto& c : cases) {
    const SeenBox seen = seeBox(c.trigger);
    EXPECT_EQ(seen.title, "Quorvel IVR Script Designer") << c.what;
    EXPECT_EQ(seen.icon, programIcon) << c.what;
    // The whole title in a bold face, with room for a title bar's buttons.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(seen.title);
    // Example: a title 250 pixels wide in bold needs a box at least 330 pixels wide.
    EXPECT_GE(seen.width, titleWidth + 80) << c.what;
  }
}

}  // namespace
