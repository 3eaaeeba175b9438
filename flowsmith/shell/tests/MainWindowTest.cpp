// The main window: window settings in the settings store, new and opened
// windows, commands with no window, the toolbox choice, help, the command
// line, and a picture of a script of several boxes and arrows.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStatusBar>
#include <QTextBrowser>

#include "DesignerFixture.h"
#include "HelpViewer.h"
#include "ModuleLinks.h"
#include "TestEnvironment.h"
#include "clsModules.h"
#include "modMain.h"

namespace {

QSettings storedSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvel IVR Script Designer",
                   "Quorvel IVR Script Designer");
}

class FlowsmithMainWindow : public DesignerFixture {};

TEST(FlowsmithWindowSettings, DefaultsThenRoundTripAndMinimizedKeepsThePlace) {
  FakeServices::install();
  {
    frmAppMain first;
    first.OpenWith();
    EXPECT_EQ(first.pos(), QPoint(67, 67));
    EXPECT_EQ(first.size(), QSize(433, 433));
    for (const char* item : {"mnuViewToolbar", "mnuViewToolBox", "mnuViewStatusBar"})
      EXPECT_TRUE(first.findChild<QAction*>(item)->isChecked()) << item;
    EXPECT_FALSE(first.findChild<QWidget*>("XPSideMenu1")->isHidden());
    first.move(120, 90);
    first.resize(700, 500);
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
    second.showMinimized();
    EXPECT_TRUE(second.close());
  }
  settings.sync();
  EXPECT_EQ(settings.value("MainLeft").toString(), "1800");
  EXPECT_EQ(settings.value("ShowStatusBar").toString(), "False");
  FakeServices::uninstall();
}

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

TEST_F(FlowsmithMainWindow, NewWindowsAreNumberedAndOpenedFilesTakeTheirPath) {
  main->findChild<QAction*>("mnuFileNew")->trigger();
  EXPECT_EQ(main->activeCanvas()->windowTitle(), "IVR Script 2");
  main->findChild<QAction*>("mnuFileOpen")->trigger();  // cancelled: nothing new
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
  const auto& request = fakes.files->requests.last();
  EXPECT_EQ(request.title, "Open Quorvel IVR Script ");
  EXPECT_EQ(request.filter, "Quorvel IVR Script (*.qvs)");

  const QString path = QDir(testenv::scratchFolder()).filePath("saved.qvs");
  fakes.files->answers = {path};
  ASSERT_TRUE(canvas->SaveScript());
  fakes.files->answers = {path};
  main->findChild<QAction*>("mnuFileOpen")->trigger();
  EXPECT_EQ(main->activeCanvas()->windowTitle(), path);
  main->findChild<QAction*>("mnuWindowNewWindow")->trigger();
  EXPECT_EQ(main->activeCanvas()->windowTitle(), "IVR Script 4");
}

TEST_F(FlowsmithMainWindow, CommandsWithNoWindowDoNothing) {
  for (auto* window : main->mdiArea()->subWindowList()) window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(main->activeCanvas(), nullptr);
  for (const char* command :
       {"mnuEditDelete", "mnuEditProperty", "mnuFileSave", "mnuFileSaveAs", "mnuFileClose"})
    main->findChild<QAction*>(command)->trigger();
  for (auto* button : main->findChildren<QToolButton*>("cmdMain"))
    if (button->property("Index").toInt() >= 2 && button->property("Index").toInt() <= 5)
      button->click();
  EXPECT_TRUE(fakes.messages->shown.isEmpty());
  EXPECT_TRUE(fakes.files->requests.isEmpty());
  EXPECT_TRUE(fakes.programs->starts.isEmpty());
}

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

TEST_F(FlowsmithMainWindow, HelpShowsTheDesignerPage) {
  main->findChild<QAction*>("mnuHelpContents")->trigger();
  ASSERT_EQ(fakes.messages->shown.size(), 1) << "no page in the application folder yet";
  ASSERT_TRUE(QDir(testenv::appFolder()).mkpath("help"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(IVR_SOURCE_DIR) + "/data/help/qvc_d_designer.htm",
                          testenv::appFolder() + "/help/qvc_d_designer.htm"));
  main->findChild<QAction*>("mnuHelpSearchForHelpOn")->trigger();
  ASSERT_NE(main->helpViewer(), nullptr);
  EXPECT_TRUE(main->helpViewer()->isVisible());
  EXPECT_TRUE(main->helpViewer()->browser()->toPlainText().contains("Adding modules"));
}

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

  frmAppMain started;
  started.OpenWith(path);
  EXPECT_EQ(started.mdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(started.activeCanvas()->windowTitle(), path);
  started.close();
}

TEST_F(FlowsmithMainWindow, PictureOfAScriptWithSeveralBoxesAndArrows) {
  main->resize(1000, 720);
  const int play = place(3, 4200, 600);
  const int menu = place(4, 4200, 2400);
  const int number = place(5, 8000, 2400);
  const int record = place(7, 4200, 4800);
  emit canvas->cmVexaModule(menu)->ModeChange();
  canvas->cmVexaModule(menu)->ShowfullMode();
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
