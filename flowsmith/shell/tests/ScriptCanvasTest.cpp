// The canvas on a bare host widget, with no designer window around it: it
// places, drags and deletes boxes by itself and hands out as signals what
// needs a person; it and its host may go in either order.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/clsSetDirPos.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/clsModules.h"
#include "flowsmith/shell/CanvasSurface.h"
#include "flowsmith/shell/ScriptCanvas.h"

using namespace flowcore;

namespace {

// Mouse events take pixels while boxes are placed in twips.
QPoint pixels(float x, float y) {
  return QPoint(TwipsWidget::toPixels(x), TwipsWidget::toPixels(y));
}

class FlowsmithScriptCanvas : public ::testing::Test {
 protected:
  // The host is shown and exposed before the script loads, so clicks and focus reach real widgets.
  // The default script has only boxes 0 and 1, so moduleUpperBound starts at 1.
  void SetUp() override {
    host.resize(900, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    canvas.loadDefaultScript();
  }

  void clickSurface(Qt::MouseButton button, float x, float y) {
    QTest::mouseClick(canvas.picMain(), button, {}, pixels(x, y));
  }

  // LineMatrix gives the arrow index for the link from→to, 0 meaning none. The arrow must sit
  // where ComputeRoute puts it for the two boxes' current rectangles.
  void expectRoutedArrow(int from, int to) {
    const int arrowIndex = canvas.drawLine().LineMatrix(from, to);
    ASSERT_GT(arrowIndex, 0) << from << "->" << to;
    VexaDirection* arrow = canvas.VexaDirection1(arrowIndex);
    ASSERT_NE(arrow, nullptr);
    const auto route = clsSetDirPos::ComputeRoute(canvas.cmVexaModule(from)->twipsRect(),
                                                  canvas.cmVexaModule(to)->twipsRect());
    EXPECT_FLOAT_EQ(arrow->Left(), route.Left);
    EXPECT_FLOAT_EQ(arrow->Top(), route.Top);
  }

  // Members are destroyed in reverse order, so the canvas goes before its host here.
  QWidget host;
  ScriptCanvas canvas{&host};
};

// The kind is read through the lambda at each click, and chosen is captured by reference. So
// setting it to 0 later makes the next click place nothing. A placed box lands within 15 twips,
// one pixel, of the click.
TEST_F(FlowsmithScriptCanvas, PlacesBoxesOfTheChosenKindAndHandsOutWhatNeedsAPerson) {
  QSignalSpy changed(&canvas, &ScriptCanvas::changed);
  QSignalSpy menu(&canvas, &ScriptCanvas::scriptMenuRequested);
  QSignalSpy deletion(&canvas, &ScriptCanvas::deleteRequested);
  QSignalSpy properties(&canvas, &ScriptCanvas::propertiesRequested);
  QSignalSpy focused(&canvas, &ScriptCanvas::boxFocused);
  ASSERT_EQ(canvas.picMain()->parentWidget(), &host);

  clickSurface(Qt::LeftButton, 5000, 1500);
  EXPECT_EQ(canvas.moduleUpperBound(), 1) << "no chosen kind: nothing placed";
  EXPECT_EQ(changed.count(), 0);

  int chosen = mtPlayClass;
  canvas.setChosenKind([&chosen] { return chosen; });
  clickSurface(Qt::LeftButton, 5000, 1500);
  ASSERT_EQ(canvas.moduleUpperBound(), 2);
  EXPECT_EQ(canvas.cmVexaModule(2)->Caption(), "Play 2");
  EXPECT_NEAR(canvas.cmVexaModule(2)->Left(), 5000, 15);
  EXPECT_FALSE(changed.isEmpty());

  clickSurface(Qt::RightButton, 6000, 3000);
  EXPECT_EQ(menu.count(), 1);
  EXPECT_EQ(canvas.moduleUpperBound(), 2) << "the right button places nothing";

  // The box's own requests go out; the canvas deletes nothing by itself.
  VexaModule* play = canvas.cmVexaModule(2);
  emit play->Delete();
  emit play->ShowProperty();
  ASSERT_EQ(deletion.count(), 1);
  EXPECT_EQ(deletion.first().first().toInt(), 2);
  ASSERT_EQ(properties.count(), 1);
  EXPECT_EQ(properties.first().first().toInt(), 2);
  EXPECT_EQ(canvas.cmVexaModule(2), play);

  host.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  play->setFocus();
  ASSERT_FALSE(focused.isEmpty());
  EXPECT_EQ(focused.last().first().toString(), "Play 2");

  chosen = 0;
  clickSurface(Qt::LeftButton, 8000, 1500);
  EXPECT_EQ(canvas.moduleUpperBound(), 2) << "the pointer places nothing";
}

// The band is grabbed 6 pixels in. So the box's left edge ends at 6000 − 6 × 15 = 5910 twips, and
// its arrow from the start box is routed again.
TEST_F(FlowsmithScriptCanvas, DragMovesTheBoxAndItsArrowsOnAHostOfItsOwn) {
  QSignalSpy changed(&canvas, &ScriptCanvas::changed);
  VexaModule* end = canvas.cmVexaModule(1);
  QWidget* band = end->findChild<QWidget*>("Picture1");
  ASSERT_NE(band, nullptr);
  const QPoint grab(6, 6);
  const QPoint drop = band->mapFrom(canvas.picMain(), pixels(6000, 6000));
  QTest::mousePress(band, Qt::LeftButton, {}, grab);
  QTest::mouseMove(band, drop);
  QTest::mouseRelease(band, Qt::LeftButton, {}, drop);
  EXPECT_NEAR(end->Left(), 6000 - grab.x() * 15, 15);
  EXPECT_NEAR(end->Top(), 6000 - grab.y() * 15, 15);
  EXPECT_EQ(changed.count(), 1);
  expectRoutedArrow(0, 1);

  // Released outside the host window: no drop.
  const float left = end->Left();
  // A release far outside the host is no drop: the box stays and no change is signalled.
  const QPoint outside = band->mapFrom(&host, QPoint(-400, -400));
  QTest::mousePress(band, Qt::LeftButton, {}, grab);
  QTest::mouseRelease(band, Qt::LeftButton, {}, outside);
  EXPECT_FLOAT_EQ(end->Left(), left);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(FlowsmithScriptCanvas, RemovingABoxTakesItsArrowsButNotTheLinksToItNorStartOrEnd) {
  QSignalSpy changed(&canvas, &ScriptCanvas::changed);
  // The new box is index 2. before records the start box's arrows ahead of the edit, so
  // redrawEditedBox can remove the arrow of the link it replaced.
  const int play = canvas.AddModuleAt(mtPlayClass, 5000, 1500);
  // The start box relinked to the new box, as its dialog does it.
  const std::vector<qint16> before = canvas.arrowsLeaving(0);
  ModuleLinks::setValue(*canvas.cmVexaModule(0)->ModuleClass(), "NextModule",
                        ModuleLinks::linkValue("Play 2"));
  canvas.drawLine().setLineMatrix(0, 1, 0);
  canvas.drawLine().setLineMatrix(0, play, 1);
  canvas.redrawEditedBox(0, before, "Connected");
  ASSERT_GT(canvas.drawLine().LineMatrix(0, play), 0);
  ASSERT_EQ(canvas.drawLine().LineMatrix(0, 1), 0) << "the old link's arrow went";
  changed.clear();

  // The start and end boxes are refused silently, with no change signalled.
  for (int index : {0, 1}) canvas.RemoveModule(index);
  EXPECT_NE(canvas.cmVexaModule(0), nullptr);
  EXPECT_NE(canvas.cmVexaModule(1), nullptr);
  EXPECT_EQ(changed.count(), 0);

  // Removing the play box takes its arrow, leaving only arrow 0. The start box's NextModule text
  // still names "[Play 2]".
  canvas.RemoveModule(play);
  EXPECT_EQ(canvas.cmVexaModule(play), nullptr);
  EXPECT_EQ(canvas.moduleUpperBound(), 1);
  EXPECT_EQ(canvas.arrowUpperBound(), 0) << "only the template arrow is left";
  EXPECT_EQ(ModuleLinks::value(*canvas.cmVexaModule(0)->ModuleClass(), "NextModule"), "[Play 2]");
  EXPECT_EQ(changed.count(), 1);
}

// The window owns both; still, neither order of going may leave the other
// with a dangling surface.
TEST(FlowsmithScriptCanvasLifetime, EitherTheCanvasOrItsHostMayGoFirst) {
  {
    // The canvas goes first: its surface and boxes must leave the host.
    QWidget host;
    auto canvas = std::make_unique<ScriptCanvas>(&host);
    canvas->loadDefaultScript();
    canvas->AddModuleAt(mtDigitClass, 4000, 2000);
    canvas.reset();
    EXPECT_EQ(host.findChild<CanvasSurface*>(), nullptr);
    EXPECT_EQ(host.findChild<VexaModule*>(), nullptr);
  }
  {
    // The host goes first: the canvas must then report no surface and no boxes.
    auto host = std::make_unique<QWidget>();
    ScriptCanvas canvas(host.get());
    canvas.loadDefaultScript();
    host.reset();
    EXPECT_EQ(canvas.picMain(), nullptr);
    EXPECT_EQ(canvas.cmVexaModule(0), nullptr);
    EXPECT_EQ(canvas.cmVexaModule(1), nullptr);
  }
}

}  // namespace
