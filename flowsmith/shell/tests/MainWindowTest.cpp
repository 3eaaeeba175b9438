// The main window: window settings in the settings store, new and opened
// windows, commands with no window, the toolbox choice, help, the command
// line, and a picture of a script of several boxes and arrows.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <csignal>

#include "DesignerFixture.h"
#include "flowcore/script/clsModules.h"
#include "flowsmith/shell/HelpViewer.h"
#include "flowsmith/shell/TerminationSignals.h"
#include "flowsmith/shell/modMain.h"
#include "lineconf/InterfaceFont.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Each call opens a separate view of the per-user INI store that the main window's settings are
// checked against. A view kept across a window's close does not see that window's later writes
// until it is synced.
QSettings storedSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvel IVR Script Designer",
                   "Quorvel IVR Script Designer");
}

// Adds nothing to DesignerFixture. main, canvas, fakes, place, link, chooseTool, arrowCount and
// saveScreenshot in the tests below all come from it.
class FlowsmithMainWindow : public DesignerFixture {};

// Positions and sizes are stored in twips, fifteen to a pixel. So x 120 is stored as "1800" and
// width 700 as "10500". Switches are stored as the strings "True" and "False".
TEST(FlowsmithWindowSettings, DefaultsThenRoundTripAndMinimizedKeepsThePlace) {
  // These tests have no fixture, so the fake services are installed here by hand and uninstalled
  // at the end.
  FakeServices::install();
  {
    // Each window lives in its own scope, so it is closed and gone before the store is read or the
    // next window opens.
    frmAppMain first;
    first.OpenWith();
    EXPECT_EQ(first.pos(), QPoint(67, 67));
    EXPECT_EQ(first.size(), QSize(433, 433));
    for (const char* item : {"mnuViewToolbar", "mnuViewToolBox", "mnuViewStatusBar"})
      EXPECT_TRUE(first.findChild<QAction*>(item)->isChecked()) << item;
    EXPECT_FALSE(first.findChild<QWidget*>("XPSideMenu1")->isHidden());
    first.move(120, 90);
    first.resize(700, 500);
    // Triggering the menu action hides the toolbox column and unchecks the item. Both states are
    // then expected back from the store in the second window.
    first.findChild<QAction*>("mnuViewToolBox")->trigger();
    EXPECT_TRUE(first.findChild<QWidget*>("XPSideMenu1")->isHidden());
    EXPECT_TRUE(first.close());
  }
  QSettings settings = storedSettings();
  settings.beginGroup("Settings");
  EXPECT_EQ(settings.value("MainLeft").toString(), "1800");
  EXPECT_EQ(settings.value("MainWidth").toString(), "10500");
  EXPECT_EQ(settings.value("ShowToolBox").toString(), "False");
  EXPECT_EQ(settings.value("ShowToolBar").toString(), "True");
  {
    frmAppMain second;
    second.OpenWith();
    EXPECT_EQ(second.pos(), QPoint(120, 90));
    EXPECT_EQ(second.size(), QSize(700, 500));
    EXPECT_FALSE(second.findChild<QAction*>("mnuViewToolBox")->isChecked());
    EXPECT_TRUE(second.findChild<QWidget*>("XPSideMenu1")->isHidden());
    second.findChild<QAction*>("mnuViewStatusBar")->trigger();
    second.move(300, 300);
    // The move to 300,300 happens just before minimizing, yet MainLeft stays "1800" below. The
    // status bar switch, changed while the window was normal, is still written.
    second.showMinimized();
    EXPECT_TRUE(second.close());
  }
  // The view opened after the first window is synced here so it picks up what the second window
  // wrote.
  settings.sync();
  EXPECT_EQ(settings.value("MainLeft").toString(), "1800");
  EXPECT_EQ(settings.value("ShowStatusBar").toString(), "False");
  FakeServices::uninstall();
}

// Stored text that does not read as a number or a switch gives the defaults. "left" gives x 67,
// and "maybe" leaves the toolbar item checked.
TEST(FlowsmithWindowSettings, UnreadableValuesFallBackToDefaults) {
  FakeServices::install();
  {
    QSettings settings = storedSettings();
    settings.beginGroup("Settings");
    settings.setValue("MainLeft", "left");
    settings.setValue("ShowToolBar", "maybe");
  }
  frmAppMain window;
  window.OpenWith();
  EXPECT_EQ(window.x(), 67);
  EXPECT_TRUE(window.findChild<QAction*>("mnuViewToolbar")->isChecked());
  window.close();
  FakeServices::uninstall();
}

// The program's font fits the box's fixed layout: the longest names in the
// bold name label, and the description frame inside the box.
TEST(FlowsmithInterfaceFont, BoxNamesFitTheirLabelAndTheDescriptionFrameShowsWhole) {
  // The font is applied before any box is built, so every label below is measured in the program
  // font.
  lineconf::InterfaceFont::apply();
  // One- and two-digit numbers crossed with four kinds make eight boxes. Their captions are
  // measured against the fixed label width.
  for (const char* number : {"7", "17"}) {
    for (int kind : {flowcore::mtQueryClass, flowcore::mtNumberClass, flowcore::mtExecuteApp,
                     flowcore::mtRecordClass}) {
      VexaModule box;
      box.init(static_cast<flowcore::VexaModuleType>(kind), QString::fromLatin1(number));
      box.ShowfullMode();
      box.show();
      auto* label = box.findChild<QLabel*>("lblModuleName");
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(QFontInfo(label->font()).family(), lineconf::InterfaceFont::kFamily);
      EXPECT_TRUE(label->font().bold());
      // The caption's drawn width must fit the label's contents rectangle, or the name would be
      // cut off.
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                label->contentsRect().width())
          << label->text().toStdString();
      EXPECT_LE(label->fontMetrics().height(), label->height());
      const QWidget* description = box.findChild<QWidget*>("txtDescription");
      // The description frame must end left of the box's last column, so its right border line is
      // drawn inside the box.
      EXPECT_LT(description->geometry().right(), box.width()) << "its right border line shows";
    }
  }
}

// The fixture starts with one canvas, so File > New makes "IVR Script 2". The opened file makes a
// third window titled by its path. New Window then makes "IVR Script 4", so the number counts
// every window made, opened ones included.
TEST_F(FlowsmithMainWindow, NewWindowsAreNumberedAndOpenedFilesTakeTheirPath) {
  main->findChild<QAction*>("mnuFileNew")->trigger();
  EXPECT_EQ(main->activeCanvas()->windowTitle(), "IVR Script 2");
  // No answer is queued, so the file dialog is cancelled. Only the request's title and filter are
  // recorded.
  main->findChild<QAction*>("mnuFileOpen")->trigger();  // cancelled: nothing new
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
  const auto& request = fakes.files->requests.last();
  EXPECT_EQ(request.title, "Open Quorvel IVR Script ");
  EXPECT_EQ(request.filter, "Quorvel IVR Script (*.qvs)");

  const QString path = QDir(testenv::scratchFolder()).filePath("saved.qvs");
  // The list is filled again before the open, because the save also asked for a file.
  fakes.files->answers = {path};
  ASSERT_TRUE(canvas->SaveScript());
  fakes.files->answers = {path};
  main->findChild<QAction*>("mnuFileOpen")->trigger();
  EXPECT_EQ(main->activeCanvas()->windowTitle(), path);
  main->findChild<QAction*>("mnuWindowNewWindow")->trigger();
  EXPECT_EQ(main->activeCanvas()->windowTitle(), "IVR Script 4");
}

// All canvas windows are closed. The deferred deletes are flushed, so the closed windows are
// really gone before any command runs.
TEST_F(FlowsmithMainWindow, CommandsWithNoWindowDoNothing) {
  for (auto* window : main->mdiArea()->subWindowList()) window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(main->activeCanvas(), nullptr);
  for (const char* command :
       {"mnuEditDelete", "mnuEditProperty", "mnuFileSave", "mnuFileSaveAs", "mnuFileClose"})
    main->findChild<QAction*>(command)->trigger();
  // In the toolbar table below, indices 2 to 5 are Save, Delete, Property and Run Script. New,
  // Open and Exit are left out.
  for (auto* button : main->findChildren<QToolButton*>("cmdMain"))
    if (button->property("Index").toInt() >= 2 && button->property("Index").toInt() <= 5)
      button->click();
  // None of the window commands may show a message, ask for a file or start a program when there
  // is no canvas.
  EXPECT_TRUE(fakes.messages->shown.isEmpty());
  EXPECT_TRUE(fakes.files->requests.isEmpty());
  EXPECT_TRUE(fakes.programs->starts.isEmpty());
}

// The toolbox buttons come in column order, not Index order: 13 sits between 8 and 9, so
// buttons[7] is index 13. Choosing 8 and then 13 must leave only 13 pressed, 88 wide against 70
// for the rest.
TEST_F(FlowsmithMainWindow, ToolboxKeepsOneButtonPressed) {
  const auto buttons = main->findChildren<QToolButton*>("cmdModule");
  ASSERT_EQ(buttons.size(), 11);
  QList<int> order;
  for (auto* button : buttons) order << button->property("Index").toInt();
  EXPECT_EQ(order, QList<int>({0, 3, 4, 5, 6, 7, 8, 13, 9, 11, 12}));
  chooseTool(8);
  chooseTool(13);
  for (auto* button : buttons) {
    const bool pressed = button->property("Index").toInt() == 13;
    EXPECT_EQ(button->isChecked(), pressed);
    EXPECT_EQ(button->property("PictureWidth").toInt(), pressed ? 88 : 70);
  }
  EXPECT_EQ(buttons[7]->toolTip(), "Check Condition");
}

// In a window lower than the column of buttons every button keeps its whole
// size, none overlaps another, and the column scrolls to the last one,
// which the mouse can then choose.
TEST_F(FlowsmithMainWindow, ToolboxInAShortWindowScrollsInsteadOfSqueezing) {
  const auto buttons = main->findChildren<QToolButton*>("cmdModule");
  ASSERT_EQ(buttons.size(), 11);
  const QSize full = buttons[0]->size();
  // At 260 pixels high the viewport is shorter than eleven full buttons, as the next assertion
  // requires.
  main->resize(700, 260);
  QCoreApplication::processEvents();
  auto* toolbox = main->findChild<QScrollArea*>("XPSideMenu1");
  ASSERT_NE(toolbox, nullptr);
  ASSERT_LT(toolbox->viewport()->height(), buttons.size() * full.height());
  for (int i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i]->size(), full) << i;
    if (i > 0) {
      // Each button must start below the previous one's bottom edge, so no two overlap.
      EXPECT_GT(buttons[i]->y(), buttons[i - 1]->geometry().bottom()) << i;
    }
    // No part of a button lies under the column's scroll bar.
    EXPECT_LE(buttons[i]->mapTo(toolbox, QPoint(buttons[i]->width(), 0)).x(),
              toolbox->verticalScrollBar()->mapTo(toolbox, QPoint(0, 0)).x())
        << i;
  }
  EXPECT_TRUE(toolbox->verticalScrollBar()->isVisible());
  QToolButton* last = buttons.last();
  toolbox->ensureWidgetVisible(last);
  // After scrolling, the last button's whole rectangle must lie inside the viewport, so the click
  // below lands on it.
  const QRect shown(last->mapTo(toolbox->viewport(), QPoint(0, 0)), last->size());
  ASSERT_TRUE(toolbox->viewport()->rect().contains(shown));
  QTest::mouseClick(last, Qt::LeftButton);
  EXPECT_EQ(main->SelectedModuleType(), last->property("Index").toInt());
  saveScreenshot(*main, "flowsmith-short-window-toolbox");
}

// A toolbar button and the menu item of the same command are one action:
// one handler, one enabled state, and a shortcut that acts once although
// the command shows in two places.
struct ToolbarCase {
  // The position among the cmdMain buttons, which must also be the button's Index property.
  int index;
  const char* tip;
  const char* menuItem;  // "" for a command only the toolbar has
  // The action's text, with & marking the mnemonic letter.
  const char* caption;
};

// The same QAction object serves the button, as its default action, and the menu item. So
// disabling it disables both, and Ctrl+N fires once: one new window, "IVR Script 2".
TEST_F(FlowsmithMainWindow, ToolbarButtonsAndMenuItemsShareOneCommand) {
  const ToolbarCase cases[] = {
      {0, "Add New Script", "mnuFileNew", "&New"},
      {1, "Open Existing Script", "mnuFileOpen", "&Open..."},
      {2, "Save Changes", "mnuFileSave", "&Save"},
      {3, "Delete", "mnuEditDelete", "&Delete"},
      {4, "Show Property", "mnuEditProperty", "&Property"},
      {5, "Run Script", "", "Run Script"},
      {6, "Exit", "mnuFileExit", "E&xit"},
  };
  const auto buttons = main->findChildren<QToolButton*>("cmdMain");
  // buttons[c.index] assumes the buttons are found in Index order; the Index check at the next
  // step holds that.
  ASSERT_EQ(buttons.size(), std::size(cases));
  for (const ToolbarCase& c : cases) {
    QToolButton* button = buttons[c.index];
    ASSERT_EQ(button->property("Index").toInt(), c.index);
    EXPECT_EQ(button->toolTip(), c.tip);
    QAction* command = button->defaultAction();
    ASSERT_NE(command, nullptr) << c.tip;
    EXPECT_EQ(command->text(), c.caption);
    EXPECT_FALSE(command->isIconVisibleInMenu()) << "menus show no pictures";
    // An empty menuItem starts with its terminating zero, so toolbar-only commands skip the menu
    // check.
    if (*c.menuItem) EXPECT_EQ(main->findChild<QAction*>(c.menuItem), command) << c.tip;
    command->setEnabled(false);
    EXPECT_FALSE(button->isEnabled()) << c.tip;
    command->setEnabled(true);
  }

  // The key click only reaches the shortcut once the main window is active, so the test waits for
  // that.
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  QTest::keyClick(main.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2) << "Ctrl+N made one window";
  EXPECT_EQ(main->activeCanvas()->windowTitle(), "IVR Script 2");
}

// Without a page in the application folder, Help Contents shows one information box titled with
// the program name. Once the page is copied in, Search For Help On shows it in the viewer. F1 over
// a box shows it again.
TEST_F(FlowsmithMainWindow, HelpShowsTheDesignerPage) {
  main->findChild<QAction*>("mnuHelpContents")->trigger();
  ASSERT_EQ(fakes.messages->shown.size(), 1) << "no page in the application folder yet";
  const auto& missing = fakes.messages->shown.first();
  EXPECT_EQ(missing.text,
            "Unable to display Help Contents. There is no Help associated with this project.");
  EXPECT_EQ(missing.icon, QMessageBox::Information);
  // Not the title a maximized canvas composes with its own caption.
  EXPECT_EQ(missing.title, "Quorvel IVR Script Designer");
  ASSERT_TRUE(QDir(testenv::appFolder()).mkpath("help"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(IVR_SOURCE_DIR) + "/data/help/qvc_d_designer.htm",
                          testenv::appFolder() + "/help/qvc_d_designer.htm"));
  main->findChild<QAction*>("mnuHelpSearchForHelpOn")->trigger();
  ASSERT_NE(main->helpViewer(), nullptr);
  EXPECT_TRUE(main->helpViewer()->isVisible());
  EXPECT_TRUE(main->helpViewer()->browser()->toPlainText().contains("Adding modules"));

  // F1 over a canvas opens it too.
  main->helpViewer()->close();
  main->activateWindow();
  canvas->cmVexaModule(0)->setFocus();
  QTest::keyClick(canvas->cmVexaModule(0), Qt::Key_F1);
  EXPECT_TRUE(main->helpViewer()->isVisible());
}

// A canvas window: its frame's size, and the canvas inside it.
QSize canvasSize(QMdiSubWindow* window) { return window->widget()->size(); }

// Canvas sizes are compared in pixels, converted from the viewer's twip constants. The frame
// around the canvas is not counted.
const QSize kNormalCanvas(TwipsWidget::toPixels(frmScriptViewer::kNormalWidth),
                          TwipsWidget::toPixels(frmScriptViewer::kNormalHeight));
const QSize kLeastCanvas(TwipsWidget::toPixels(frmScriptViewer::kLeastWidth),
                         TwipsWidget::toPixels(frmScriptViewer::kLeastHeight));

// Every window's canvas must be at least the least size. state only labels a failure.
void expectUsable(QMdiArea* area, const char* state) {
  for (QMdiSubWindow* window : area->subWindowList()) {
    const QSize size = canvasSize(window);
    EXPECT_GE(size.width(), kLeastCanvas.width()) << state;
    EXPECT_GE(size.height(), kLeastCanvas.height()) << state;
  }
}

// The first window opens maximized. Restore gives the normal size even with no earlier normal
// geometry. New windows follow the current state: normal if the others are normal, maximized if
// one is. Cascade, tiling and a 20×20 hand resize all keep each canvas at least the least size.
TEST_F(FlowsmithMainWindow, CanvasWindowsKeepAUsableSizeInEveryState) {
  main->resize(1000, 760);
  QMdiArea* area = main->mdiArea();
  QMdiSubWindow* first = area->currentSubWindow();
  ASSERT_TRUE(first->isMaximized()) << "the first window opens maximized";

  // Restore returns to the normal size, though the window was never shown
  // normal before.
  first->showNormal();
  EXPECT_FALSE(first->isMaximized());
  EXPECT_EQ(canvasSize(first), kNormalCanvas);

  // A new window while the others are normal starts at the normal size.
  main->findChild<QAction*>("mnuFileNew")->trigger();
  QMdiSubWindow* second = area->currentSubWindow();
  ASSERT_NE(second, first);
  EXPECT_FALSE(second->isMaximized());
  EXPECT_EQ(canvasSize(second), kNormalCanvas);

  main->findChild<QAction*>("mnuWindowCascade")->trigger();
  for (QMdiSubWindow* window : area->subWindowList())
    EXPECT_EQ(canvasSize(window), kNormalCanvas) << "cascaded";
  EXPECT_NE(first->pos(), second->pos());

  main->findChild<QAction*>("mnuWindowTileHorizontal")->trigger();
  expectUsable(area, "tiled horizontally");
  main->findChild<QAction*>("mnuWindowTileVertical")->trigger();
  expectUsable(area, "tiled vertically");
  // Tiled vertically, the two windows stand side by side and together fill the viewport's width.
  EXPECT_EQ(first->width() + second->width(), area->viewport()->width());

  // Maximized, a new window opens maximized; restored, each one is usable.
  second->showMaximized();
  main->findChild<QAction*>("mnuFileNew")->trigger();
  QMdiSubWindow* third = area->currentSubWindow();
  EXPECT_TRUE(third->isMaximized());
  third->showNormal();
  EXPECT_EQ(canvasSize(third), kNormalCanvas);
  expectUsable(area, "restored");

  // No hand resize makes one smaller than the least size.
  third->resize(20, 20);
  expectUsable(area, "shrunk by hand");
  saveScreenshot(*main, "flowsmith-windows-restored");
}

// Arrange Icons puts every minimized window where it shows and takes the
// mouse: inside the area, and not under a window that covers the bottom.
TEST_F(FlowsmithMainWindow, ArrangeIconsLaysMinimizedStripsWhereTheyCanBeSeen) {
  // Six new windows are minimized. The remaining window is stretched over the whole viewport and
  // raised, so any strip placed under it would be hidden.
  main->resize(700, 520);
  QMdiArea* area = main->mdiArea();
  QMdiSubWindow* covering = area->currentSubWindow();
  covering->showNormal();
  QList<QMdiSubWindow*> strips;
  for (int i = 0; i < 6; ++i) {
    main->findChild<QAction*>("mnuFileNew")->trigger();
    strips << area->currentSubWindow();
    strips.last()->showMinimized();
  }
  // The remaining window spreads over the whole area, and is on top.
  covering->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
  area->setActiveSubWindow(covering);
  covering->raise();
  // Events are processed so the geometry and stacking are settled before Arrange Icons runs.
  QCoreApplication::processEvents();

  main->findChild<QAction*>("mnuWindowArrangeIcons")->trigger();
  const QRect visible = area->viewport()->rect();
  for (QMdiSubWindow* strip : strips) {
    ASSERT_TRUE(strip->isMinimized());
    const QString name = strip->widget()->windowTitle();
    EXPECT_TRUE(visible.contains(strip->geometry())) << name.toStdString();
    // What the mouse finds at the strip's middle is the strip.
    QWidget* under = area->viewport()->childAt(strip->geometry().center());
    // childAt at the strip's centre must find the strip or one of its children, not the covering
    // window.
    EXPECT_TRUE(under == strip || strip->isAncestorOf(under)) << name.toStdString();
  }
  // Every pair of strips is checked once, i below j, for overlap.
  for (int i = 0; i < strips.size(); ++i)
    for (int j = i + 1; j < strips.size(); ++j)
      EXPECT_FALSE(strips[i]->geometry().intersects(strips[j]->geometry())) << i << " " << j;
  saveScreenshot(*main, "flowsmith-arranged-icons");
}

// A TERM signal (the run command stopping the system) closes the designer
// as File > Exit does: a changed script is asked about first.
TEST_F(FlowsmithMainWindow, TermSignalClosesLikeExitAndAsksFirst) {
  // The signal is connected to close, so a SIGTERM takes the same path as a normal close,
  // including the question about unsaved changes.
  TerminationSignals* termination = TerminationSignals::install(main.get());
  ASSERT_NE(termination, nullptr);
  QObject::connect(termination, &TerminationSignals::requested, main.get(), &QWidget::close);
  // Placing a box marks IVR Script 1 changed, so the close asks about it.
  place(3, 4500, 1500);
  fakes.messages->answers = {QMessageBox::Cancel};
  ::raise(SIGTERM);
  // The signal is delivered asynchronously, so the test waits up to five seconds, processing
  // events, for the question.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fakes.messages->shown.isEmpty(); }, 5000));
  EXPECT_EQ(fakes.messages->shown.last().text,
            "Do you want to save changes you made to IVR Script 1");
  EXPECT_TRUE(main->isVisible()) << "cancelled: the designer goes on";

  // Answering No closes without saving, and the window goes away.
  fakes.messages->answers = {QMessageBox::No};
  ::raise(SIGTERM);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 5000));
}

// Scripts 1 and 3 are changed and 2 is not. The first close gets No and then Cancel: two
// questions, nothing closed. The second close asks both again, in window order, and with two Nos
// every window goes.
TEST_F(FlowsmithMainWindow, ExitAsksEveryChangedWindowBeforeAnyCloses) {
  place(3, 4500, 1500);                                // IVR Script 1 changed
  main->findChild<QAction*>("mnuFileNew")->trigger();  // IVR Script 2 unchanged
  main->findChild<QAction*>("mnuFileNew")->trigger();
  // place acts on the fixture's canvas, so it is pointed at the third window first.
  canvas = main->activeCanvas();
  place(4, 4500, 1500);  // IVR Script 3 changed
  ASSERT_EQ(main->mdiArea()->subWindowList().size(), 3);

  // No for one, Cancel for the other: nothing closes, the program stays.
  fakes.messages->answers = {QMessageBox::No, QMessageBox::Cancel};
  EXPECT_FALSE(main->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(fakes.messages->shown.size(), 2);
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), 3);
  EXPECT_TRUE(main->isVisible());

  // The window answered No before is asked again: that answer was for the
  // exit that did not happen.
  fakes.messages->shown.clear();
  fakes.messages->answers = {QMessageBox::No, QMessageBox::No};
  EXPECT_TRUE(main->close());
  ASSERT_EQ(fakes.messages->shown.size(), 2);
  EXPECT_EQ(fakes.messages->shown[0].text, "Do you want to save changes you made to IVR Script 1");
  EXPECT_EQ(fakes.messages->shown[1].text, "Do you want to save changes you made to IVR Script 3");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

// The path contains a space, so scriptPathFrom is tried with the whole path as one argument and
// with the path split at its first space. Both give the path back. A quoted path, a missing file
// and no argument each give "".
TEST_F(FlowsmithMainWindow, CommandLineNamesAnExistingScript) {
  const QString path = QDir(testenv::scratchFolder()).filePath("start script.qvs");
  fakes.files->answers = {path};
  ASSERT_TRUE(canvas->SaveScript());
  EXPECT_EQ(modMain::scriptPathFrom({"flowsmith", path}), path);
  EXPECT_EQ(modMain::scriptPathFrom({"flowsmith", path.section(' ', 0, 0), path.section(' ', 1)}),
            path);
  EXPECT_EQ(modMain::scriptPathFrom({"flowsmith", "\"" + path + "\""}), "");
  EXPECT_EQ(modMain::scriptPathFrom({"flowsmith", path + ".missing"}), "");
  EXPECT_EQ(modMain::scriptPathFrom({"flowsmith"}), "");

  // Opening with a path gives exactly that script, with no numbered empty window.
  frmAppMain started;
  started.OpenWith(path);
  EXPECT_EQ(started.mdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(started.activeCanvas()->windowTitle(), path);
  started.close();
}

TEST_F(FlowsmithMainWindow, PictureOfAScriptWithSeveralBoxesAndArrows) {
  main->resize(1000, 720);
  // place returns the new box's index. The first box placed, of kind 3, is captioned "Play 2" once
  // focused.
  const int play = place(3, 4200, 600);
  const int menu = place(4, 4200, 2400);
  const int number = place(5, 8000, 2400);
  const int record = place(7, 4200, 4800);
  // The menu box is switched to its full mode, so the picture shows both modes.
  emit canvas->cmVexaModule(menu)->ModeChange();
  canvas->cmVexaModule(menu)->ShowfullMode();
  // Box 0 is the start box and box 1 the end box. Five links give the five arrows counted below.
  link(0, "NextModule", play);
  link(play, "NextModule", menu);
  link(menu, "OnDigit1", number);
  link(number, "OnSuccess", record);
  link(record, "OnFinish", 1);
  canvas->cmVexaModule(play)->setFocus();
  EXPECT_EQ(main->findChild<QLabel*>("sbStatusBarPanel1")->text(), "Play 2");
  EXPECT_EQ(arrowCount(), 5);
  saveScreenshot(*main, "flowsmith-main-window");
  EXPECT_TRUE(QFile::exists(QDir(testenv::scratchFolder()).filePath("flowsmith-main-window.png")));
}

}  // namespace
