// The script canvas inside a real main window: the default script, placing
// boxes with the toolbox, index reuse and naming, deleting, dragging with
// arrows that follow, and the save prompt when a changed canvas closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>

#include "DesignerFixture.h"
#include "DesignerTestSupport.h"
#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/clsSetDirPos.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/script/clsModules.h"
#include "flowsmith/shell/CanvasSurface.h"
#include "flowsmith/shell/ModuleDialogRegistry.h"
#include "flowsmith/shell/frmAppMain.h"
#include "flowsmith/shell/frmScriptViewer.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

namespace {

class FlowsmithCanvas : public DesignerFixture {
 protected:
  // Pixels of the arrows' colour the main window shows now (its painted
  // backing store, not a fresh render).
  int arrowPixelsShown() {
    const QImage shown = main->screen()->grabWindow(main->winId()).toImage();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixelColor(x, y) == VexaDirection::kLineColor) ++count;
    return count;
  }
};

TEST_F(FlowsmithCanvas, NewCanvasHoldsStartAndEndJoinedByOneArrow) {
  VexaModule* start = canvas->cmVexaModule(0);
  VexaModule* end = canvas->cmVexaModule(1);
  ASSERT_TRUE(start && end);
  EXPECT_EQ(canvas->moduleUpperBound(), 1);
  EXPECT_EQ(start->Caption(), "Connected");
  EXPECT_EQ(start->ModuleType(), mtConnected);
  EXPECT_EQ(end->Caption(), "End Call");
  EXPECT_EQ(end->ModuleType(), mtTerminate);
  EXPECT_FLOAT_EQ(start->Left(), 1215);
  EXPECT_FLOAT_EQ(start->Top(), 675);
  EXPECT_FLOAT_EQ(end->Left(), 1215);
  EXPECT_FLOAT_EQ(end->Top(), 3870);
  EXPECT_EQ(ModuleLinks::value(*start->ModuleClass(), "NextModule"), "[End Call]");
  EXPECT_EQ(canvas->drawLine().LineMatrix(0, 1), 1);
  EXPECT_EQ(arrowCount(), 1);
  expectRoutedArrow(0, 1);
  EXPECT_EQ(canvas->commonModule()->ModuleName(), "LinkScript");
  auto common = std::dynamic_pointer_cast<clsCommon>(canvas->commonModule()->getModule());
  ASSERT_TRUE(common);
  EXPECT_TRUE(common->BeepFileName().endsWith("/Greeting/beep.wav"));
  EXPECT_EQ(canvas->windowTitle(), "IVR Script 1");
  EXPECT_FALSE(canvas->isChanged());

  EXPECT_TRUE(main->mdiArea()->currentSubWindow()->close());
  EXPECT_TRUE(fakes.messages->shown.isEmpty());
}

TEST_F(FlowsmithCanvas, ReleasesOnTheSurfacePlaceBoxesOfTheChosenKind) {
  chooseTool(0);
  QTest::mouseClick(canvas->picMain(), Qt::LeftButton, {}, pixels(4500, 1500));
  EXPECT_EQ(canvas->moduleUpperBound(), 1) << "the pointer places nothing";
  EXPECT_FALSE(canvas->isChanged());

  ASSERT_EQ(place(3, 4500, 1500), 2);
  VexaModule* play = canvas->cmVexaModule(2);
  EXPECT_EQ(play->Caption(), "Play 2");
  EXPECT_EQ(play->ModuleClass()->ModuleName(), "Play 2");
  EXPECT_EQ(play->ModuleType(), mtPlayClass);
  EXPECT_FLOAT_EQ(play->Left(), 4500);
  EXPECT_FLOAT_EQ(play->Top(), 1500);
  EXPECT_TRUE(canvas->drawLine().ModuleExist(2));
  EXPECT_TRUE(canvas->isChanged());

  // The choice stays: the next release places another box of the kind.
  QTest::mouseClick(canvas->picMain(), Qt::LeftButton, {}, pixels(4500, 3000));
  EXPECT_EQ(canvas->cmVexaModule(3)->Caption(), "Play 3");

  // The right button shows the script menu and places nothing.
  QTest::mouseClick(canvas->picMain(), Qt::RightButton, {}, pixels(6000, 3000));
  EXPECT_EQ(canvas->moduleUpperBound(), 3);
  EXPECT_TRUE(main->mnuScript()->isVisible());
  main->mnuScript()->close();
}

TEST_F(FlowsmithCanvas, FreedIndicesAreReusedAndAutomaticNamesNeverCollide) {
  for (int i = 0; i < 4; ++i) place(4, 4000, 800 + 900 * i);  // boxes 2 to 5
  canvas->cmVexaModule(3)->setFocus();
  canvas->DeleteModule();
  ASSERT_EQ(canvas->cmVexaModule(3), nullptr);
  for (int j = 0; j <= canvas->drawLine().UpperBound(); ++j) {
    EXPECT_EQ(canvas->drawLine().LineMatrix(3, j), -1);
    EXPECT_EQ(canvas->drawLine().LineMatrix(j, 3), -1);
  }
  ASSERT_EQ(place(3, 7000, 800), 5);  // the upper bound stays 5
  EXPECT_EQ(canvas->cmVexaModule(3)->Caption(), "Play 3");
  EXPECT_EQ(canvas->drawLine().LineMatrix(3, 0), 0);
  EXPECT_TRUE(canvas->drawLine().ModuleExist(3));

  // A module renamed to what the next box would be called pushes the new
  // box's number on.
  canvas->cmVexaModule(2)->ModuleClass()->setModuleName("play 6");
  place(3, 7000, 2000);
  EXPECT_EQ(canvas->cmVexaModule(6)->Caption(), "Play 7");
}

TEST_F(FlowsmithCanvas, DeletingABoxTakesItsArrowsAndKeepsTheLinksToIt) {
  const int play = place(3, 4500, 1500);
  link(0, "NextModule", play);
  link(play, "NextModule", 1);
  ASSERT_EQ(arrowCount(), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return arrowPixelsShown() > 0; }, 2000));
  canvas->cmVexaModule(play)->setFocus();
  // Asked first; No keeps the box.
  fakes.messages->answers = {QMessageBox::No};
  canvas->DeleteModule();
  ASSERT_NE(canvas->cmVexaModule(play), nullptr);
  EXPECT_EQ(fakes.messages->shown.last().text, "Do you want to delete module [ Play 2 ]");
  EXPECT_EQ(fakes.messages->shown.last().icon, QMessageBox::Question);

  canvas->SaveScript();  // clear the changed flag (the fake chooser cancels)
  fakes.messages->answers = {QMessageBox::Yes};
  auto* caption = main->findChild<QLabel*>("sbStatusBarPanel1");
  main->activateWindow();
  canvas->cmVexaModule(play)->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return caption->text() == "Play 2"; }));
  canvas->DeleteModule();
  EXPECT_EQ(canvas->cmVexaModule(play), nullptr);
  EXPECT_EQ(arrowCount(), 0);
  // The arrow went; the start module still names the deleted one.
  EXPECT_EQ(ModuleLinks::value(*canvas->cmVexaModule(0)->ModuleClass(), "NextModule"), "[Play 2]");
  EXPECT_EQ(caption->text(), "") << "the status bar named the deleted box";
  EXPECT_TRUE(canvas->isChanged());
  // The window shows no arrow any more: not a pixel of the arrows' colour is
  // left where they were drawn.
  EXPECT_TRUE(QTest::qWaitFor([&] { return arrowPixelsShown() == 0; }, 2000));
}

TEST_F(FlowsmithCanvas, StartAndEndBoxesAreNeverDeleted) {
  for (int index : {0, 1}) {
    canvas->cmVexaModule(index)->setFocus();
    canvas->DeleteModule();                      // Edit > Delete passes them over without asking
    emit canvas->cmVexaModule(index)->Delete();  // the box's own Delete key asks, then refuses
    EXPECT_NE(canvas->cmVexaModule(index), nullptr);
  }
  EXPECT_EQ(fakes.messages->shown.size(), 2);
  EXPECT_EQ(canvas->drawLine().LineMatrix(0, 1), 1);
}

TEST_F(FlowsmithCanvas, DraggedBoxMovesToTheDropPointAndItsArrowsFollow) {
  showLargeWindow();  // every release point lies on the visible surface
  const int play = place(3, 5000, 5500);
  link(play, "NextModule", 0);  // an arrow into the start box as well
  VexaModule* end = canvas->cmVexaModule(1);
  QWidget* band = end->findChild<QWidget*>("Picture1");
  const QPoint grab(6, 6);
  // Released over the play box: the end box goes to the point under the
  // mouse, not onto the play box's place.
  const QPoint over = band->mapFrom(canvas->picMain(), pixels(5300, 5600));
  QTest::mousePress(band, Qt::LeftButton, {}, grab);
  QTest::mouseMove(band, over);
  QTest::mouseRelease(band, Qt::LeftButton, {}, over);
  EXPECT_NEAR(end->Left(), 5300 - grab.x() * 15, 15);
  EXPECT_NEAR(end->Top(), 5600 - grab.y() * 15, 15);
  EXPECT_TRUE(canvas->isChanged());
  expectRoutedArrow(0, 1);

  // Moving the start box re-routes what leaves it and what enters it.
  VexaModule* start = canvas->cmVexaModule(0);
  QWidget* startBand = start->findChild<QWidget*>("Picture1");
  QTest::mousePress(startBand, Qt::LeftButton, {}, grab);
  QTest::mouseRelease(startBand, Qt::LeftButton, {}, grab + QPoint(200, 20));
  EXPECT_NEAR(start->Left(), 1215 + 200 * 15, 15);
  expectRoutedArrow(0, 1);
  expectRoutedArrow(play, 0);
}

TEST_F(FlowsmithCanvas, ReleaseOnTheBoxEdgeEndsTheDragAndPlacesNothing) {
  showLargeWindow();  // every release point lies on the visible surface
  chooseTool(3);
  VexaModule* end = canvas->cmVexaModule(1);
  end->ShowfullMode();
  // The column of the box left of its description belongs to no part.
  const QPoint edge(0, end->height() - 10);
  ASSERT_EQ(end->childAt(edge), nullptr);
  const float left = end->Left(), top = end->Top();
  QTest::mousePress(end, Qt::LeftButton, {}, edge);
  QTest::mouseRelease(end, Qt::LeftButton, {}, edge + QPoint(100, 30));
  EXPECT_EQ(canvas->moduleUpperBound(), 1) << "no box placed under the dragged one";
  EXPECT_NEAR(end->Left(), left + 100 * 15, 15);
  EXPECT_NEAR(end->Top(), top + 30 * 15, 15);
  expectRoutedArrow(0, 1);

  // A right release there shows no script menu either.
  QTest::mouseClick(end, Qt::RightButton, {}, edge);
  EXPECT_FALSE(main->mnuScript()->isVisible());
}

// Where a drag of the end box is released, in pixels of the canvas window.
struct ReleaseCase {
  const char* name;
  std::function<QPoint(frmScriptViewer*)> point;
};

TEST_F(FlowsmithCanvas, ReleaseAwayFromTheSurfaceIsNoDrop) {
  main->resize(900, 700);
  QMdiSubWindow* window = main->mdiArea()->currentSubWindow();
  window->showNormal();
  window->setGeometry(120, 20, 500, 400);
  const ReleaseCase cases[] = {
      {"vertical scroll bar",
       [](frmScriptViewer* c) { return c->scrlVert()->geometry().center(); }},
      {"horizontal scroll bar",
       [](frmScriptViewer* c) { return c->scrlHori()->geometry().center(); }},
      {"toolbox beside the window", [](frmScriptViewer*) { return QPoint(-150, 100); }},
      {"area below the window", [](frmScriptViewer* c) { return QPoint(100, c->height() + 60); }},
      {"far outside the program", [](frmScriptViewer*) { return QPoint(-1500, 50); }},
  };
  VexaModule* end = canvas->cmVexaModule(1);
  QWidget* band = end->findChild<QWidget*>("Picture1");
  const float left = end->Left(), top = end->Top();
  for (const ReleaseCase& c : cases) {
    const QPoint at = band->mapFrom(canvas, c.point(canvas));
    QTest::mousePress(band, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseMove(band, at);
    QTest::mouseRelease(band, Qt::LeftButton, {}, at);
    EXPECT_FLOAT_EQ(end->Left(), left) << c.name;
    EXPECT_FLOAT_EQ(end->Top(), top) << c.name;
  }
  EXPECT_FALSE(canvas->isChanged());

  // The same drag released on the surface still moves the box.
  const QPoint onSurface = band->mapFrom(canvas, QPoint(300, 200));
  QTest::mousePress(band, Qt::LeftButton, {}, QPoint(6, 6));
  QTest::mouseRelease(band, Qt::LeftButton, {}, onSurface);
  EXPECT_NE(end->Left(), left);
  EXPECT_TRUE(canvas->isChanged());
  expectRoutedArrow(0, 1);
}

TEST_F(FlowsmithCanvas, PointerIsTheCrossOnTheSurfaceOnlyWhileAToolIsChosen) {
  showLargeWindow();  // every release point lies on the visible surface
  VexaModule* start = canvas->cmVexaModule(0);
  chooseTool(3);
  QTest::mouseMove(canvas->picMain(), pixels(6000, 3000));
  EXPECT_EQ(canvas->picMain()->cursor().shape(), Qt::CrossCursor);
  EXPECT_EQ(start->cursor().shape(), Qt::ArrowCursor);
  const int play = place(3, 6000, 3000);
  EXPECT_EQ(canvas->cmVexaModule(play)->cursor().shape(), Qt::ArrowCursor);
  chooseTool(0);
  QTest::mouseMove(canvas->picMain(), pixels(7000, 3000));
  EXPECT_EQ(canvas->picMain()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FlowsmithCanvas, FocusThroughTheDescriptionShowsCaptionAndLeavingDropsTheFrame) {
  VexaModule* start = canvas->cmVexaModule(0);
  VexaModule* end = canvas->cmVexaModule(1);
  end->ShowfullMode();
  auto* panel = main->findChild<QLabel*>("sbStatusBarPanel1");
  ASSERT_NE(panel, nullptr);
  start->setFocus();
  ASSERT_EQ(panel->text(), "Connected");
  QWidget* description = end->findChild<QWidget*>("txtDescription");
  description->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(panel->text(), "End Call");
  EXPECT_EQ(end->BorderStyle(), 1);
  start->setFocus();
  EXPECT_EQ(end->BorderStyle(), 0) << "focus left the box from its description";
}

TEST_F(FlowsmithCanvas, ScrollBarsSpanTheSurfaceBeyondTheWindowAndMoveIt) {
  QMdiSubWindow* window = main->mdiArea()->currentSubWindow();
  window->showNormal();
  window->resize(600, 400);
  QScrollBar* vertical = canvas->scrlVert();
  QScrollBar* horizontal = canvas->scrlHori();
  // Tens of twips of surface beyond the window's outer size.
  EXPECT_EQ(vertical->maximum(), int((54645 - 400 * 15) / 10));
  EXPECT_EQ(horizontal->maximum(), int((85200 - 600 * 15) / 10));
  EXPECT_EQ(vertical->singleStep(), vertical->maximum() / 100);
  EXPECT_EQ(vertical->pageStep(), vertical->maximum() / 10);
  EXPECT_EQ(horizontal->singleStep(), horizontal->maximum() / 100);
  EXPECT_EQ(horizontal->pageStep(), horizontal->maximum() / 10);
  vertical->setValue(300);
  horizontal->setValue(150);
  EXPECT_EQ(canvas->picMain()->pos(), pixels(-1500, -3000));
}

// Turns the mouse wheel over the canvas. A widget under the mouse that does
// not take the wheel (the surface, a box's band) hands it on to its parents,
// the canvas window among them; a test event goes to the window directly.
void turnWheel(QWidget* canvasWindow, QPoint angle, Qt::KeyboardModifiers modifiers) {
  const QPointF at(canvasWindow->width() / 2, canvasWindow->height() / 2);
  QWheelEvent wheel(at, canvasWindow->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvasWindow, &wheel);
  EXPECT_TRUE(wheel.isAccepted());
}

// Which way the view went when the surface moved by `moved` pixels: the
// surface moves against the scrolling (1 down or right, -1 up or left).
int direction(int moved) { return moved < 0 ? 1 : (moved > 0 ? -1 : 0); }

TEST_F(FlowsmithCanvas, WheelScrollsTheCanvasAndShiftWheelScrollsSideways) {
  QMdiSubWindow* window = main->mdiArea()->currentSubWindow();
  window->showNormal();
  window->resize(600, 400);
  QScrollBar* vertical = canvas->scrlVert();
  QScrollBar* horizontal = canvas->scrlHori();
  const struct {
    const char* name;
    QPoint angle;  // one notch is 120
    Qt::KeyboardModifiers modifiers;
    int down;   // -1 up, 0 still, 1 down
    int right;  // -1 left, 0 still, 1 right
  } cases[] = {
      {"wheel down", {0, -120}, Qt::NoModifier, 1, 0},
      {"wheel up", {0, 120}, Qt::NoModifier, -1, 0},
      {"shift wheel down", {0, -120}, Qt::ShiftModifier, 0, 1},
      {"shift wheel up", {0, 120}, Qt::ShiftModifier, 0, -1},
      {"sideways wheel", {-120, 0}, Qt::NoModifier, 0, 1},
  };
  for (const auto& c : cases) {
    vertical->setValue(vertical->maximum() / 2);
    horizontal->setValue(horizontal->maximum() / 2);
    const QPoint before = canvas->picMain()->pos();
    turnWheel(canvas, c.angle, c.modifiers);
    const QPoint moved = canvas->picMain()->pos() - before;
    EXPECT_EQ(direction(moved.y()), c.down) << c.name;
    EXPECT_EQ(direction(moved.x()), c.right) << c.name;
  }
  // At the top the wheel goes no further up.
  vertical->setValue(0);
  turnWheel(canvas, {0, 120}, Qt::NoModifier);
  EXPECT_EQ(canvas->picMain()->pos().y(), 0);
}

struct CloseCase {
  const char* name;
  QMessageBox::StandardButton answer;
  bool chooseFile;
  bool closes;
  bool fileWritten;
};

class FlowsmithClosePrompt : public FlowsmithCanvas,
                             public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FlowsmithClosePrompt, ChangedCanvasAsksBeforeClosing) {
  const CloseCase& c = GetParam();
  const QString path = QDir(testenv::scratchFolder()).filePath(QString("close-%1.qvs").arg(c.name));
  place(3, 4500, 1500);
  fakes.messages->answers = {c.answer};
  if (c.chooseFile) fakes.files->answers = {path};
  QPointer<QMdiSubWindow> window = main->mdiArea()->currentSubWindow();
  const bool closed = window->close();
  EXPECT_EQ(closed, c.closes);
  ASSERT_FALSE(fakes.messages->shown.isEmpty());
  EXPECT_EQ(fakes.messages->shown.first().text,
            "Do you want to save changes you made to IVR Script 1");
  EXPECT_EQ(fakes.messages->shown.first().buttons,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(QFileInfo::exists(path), c.fileWritten);
  if (!c.closes) EXPECT_TRUE(canvas->isChanged());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FlowsmithClosePrompt,
    ::testing::Values(CloseCase{"YesSaved", QMessageBox::Yes, true, true, true},
                      CloseCase{"YesCancelled", QMessageBox::Yes, false, false, false},
                      CloseCase{"No", QMessageBox::No, false, true, false},
                      CloseCase{"Cancel", QMessageBox::Cancel, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
