// The connector: applying route records, the one-segment layout, the guarded
// box references, passing the mouse through, and what it draws.

#include <gtest/gtest.h>

// Mouse events through the window, so they reach the widget under the
// pointer as a user's would.
#define QTEST_QPA_MOUSE_HANDLING

#include <QSignalSpy>
#include <QTest>

#include "JoinedBoxesFixture.h"
#include "Screenshot.h"
#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/clsSetDirPos.h"

namespace {

// Four visible segments that go down from (150, 20) to (150, 890), left to (10, 890), up to (10,
// 75), then right to (1050, 75), with a right arrowhead at (1050, 0). Segments 2 to 4 are given
// only their end points, because each one is expected to start where the one before it ended.
clsControlPos fourSegments() {
  clsControlPos r;
  r.ArrowDirection = RightArrow;
  r.ControlWidth = 1200;
  r.ControlHeight = 900;
  r.ImgLeft = 1050;
  r.ImgTop = 0;
  r.FirstLineVisible = r.SecondLineVisible = r.ThirdLineVisible = r.FourthLineVisible = true;
  r.FirstLineX1 = 150, r.FirstLineY1 = 20, r.FirstLineX2 = 150, r.FirstLineY2 = 890;
  r.SecondLineX2 = 10, r.SecondLineY2 = 890;
  r.ThirdLineX2 = 10, r.ThirdLineY2 = 75;
  r.FourthLineX2 = 1050, r.FourthLineY2 = 75;
  return r;
}

// Pixel size is the twips size divided by 15: 1200 / 15 = 80 and 900 / 15 = 60. The loop checks
// that each segment's start equals the previous segment's end, beginning from the record's first
// start point (150, 20).
TEST(FlowblocksConnector, FourSegmentsFormOneConnectedPolyline) {
  VexaDirection line;
  line.ChangeControl(fourSegments());
  EXPECT_FLOAT_EQ(line.Width(), 1200);
  EXPECT_FLOAT_EQ(line.Height(), 900);
  EXPECT_EQ(line.size(), QSize(80, 60));
  const QPointF expectedEnds[] = {{150, 890}, {10, 890}, {10, 75}, {1050, 75}};
  QPointF previousEnd(150, 20);
  for (int k = 0; k < VexaDirection::kSegmentCount; ++k) {
    EXPECT_TRUE(line.lineDirVisible(k)) << k;
    EXPECT_EQ(line.lineDir(k).p1(), previousEnd) << k;
    EXPECT_EQ(line.lineDir(k).p2(), expectedEnds[k]) << k;
    previousEnd = line.lineDir(k).p2();
  }
  EXPECT_TRUE(line.imgRightVisible());
  EXPECT_FALSE(line.imgDownVisible());
  EXPECT_EQ(line.arrowheadPosition(), QPointF(1050, 0));
}

// The second record shows only segment 1. The three segments it hides keep the points from the
// earlier record, so segment 2 still reads (150, 890)-(10, 890). The fields left unset in
// `straight` read back as 0, as the expected first segment (70, 0)-(70, 680) shows.
TEST(FlowblocksConnector, HiddenSegmentsKeepTheirCoordinates) {
  VexaDirection line;
  line.ChangeControl(fourSegments());
  clsControlPos straight;
  straight.ArrowDirection = DownArrow;
  straight.ControlWidth = 150;
  straight.ControlHeight = 830;
  straight.ImgTop = 680;
  straight.FirstLineVisible = true;
  straight.FirstLineX1 = straight.FirstLineX2 = 70;
  straight.FirstLineY2 = 680;
  line.ChangeControl(straight);

  EXPECT_TRUE(line.lineDirVisible(0));
  EXPECT_EQ(line.lineDir(0), QLineF(70, 0, 70, 680));
  EXPECT_FALSE(line.lineDirVisible(1));
  EXPECT_EQ(line.lineDir(1), QLineF(150, 890, 10, 890));
  EXPECT_EQ(line.lineDir(3), QLineF(10, 75, 1050, 75));
  EXPECT_TRUE(line.imgDownVisible());
  EXPECT_FALSE(line.imgRightVisible());
}

TEST(FlowblocksConnector, ArrowDirectionChoosesTheArrowhead) {
  struct Case {
    int direction;
    bool right, down;
  };
  // Direction 0 shows only the right arrowhead, 1 shows only the down arrowhead, and 2 shows
  // neither.
  for (const Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
    VexaDirection line;
    clsControlPos r = fourSegments();
    r.ArrowDirection = ArrowDir(c.direction);
    line.ChangeControl(r);
    EXPECT_EQ(line.imgRightVisible(), c.right) << c.direction;
    EXPECT_EQ(line.imgDownVisible(), c.down) << c.direction;
  }
}

// The argument order is x1, x2, y1, y2. When y2 > y1 the down arrowhead sits at (1000 - 150, 600 -
// 150) = (850, 450). Otherwise the right arrowhead sits at the top, at x = 850 when x1 <= x2 and
// at x = 0 when x1 > x2. The segment stops 75 twips short of the side the arrowhead is on, so it
// ends at 925 or starts at 75. X1 and Y2 hold the values passed in.
TEST(FlowblocksConnector, OneSegmentLayoutFollowsTheFourRules) {
  struct Case {
    float x1, x2, y1, y2;
    bool down;
    QPointF arrowhead;
    QLineF segment;
  };
  // On a connector of 1000 x 600 twips.
  const Case cases[] = {
      {0, 100, 0, 100, true, {850, 450}, {0, 0, 925, 450}},
      {0, 100, 100, 0, false, {850, 0}, {0, 600, 850, 75}},
      {0, 0, 100, 0, false, {850, 0}, {0, 600, 850, 75}},
      {100, 0, 0, 100, true, {0, 450}, {75, 450, 1000, 0}},
      {100, 0, 100, 0, false, {0, 0}, {0, 75, 1000, 600}},
  };
  for (const Case& c : cases) {
    VexaDirection line;
    line.resizeTwips(1000, 600);
    line.ChangePosition(c.x1, c.x2, c.y1, c.y2);
    EXPECT_EQ(line.imgDownVisible(), c.down);
    EXPECT_EQ(line.imgRightVisible(), !c.down);
    EXPECT_EQ(line.arrowheadPosition(), c.arrowhead);
    EXPECT_EQ(line.lineDir(0), c.segment);
    EXPECT_EQ(line.X1(), c.x1);
    EXPECT_EQ(line.Y2(), c.y2);
    EXPECT_FLOAT_EQ(line.Width(), 1000);
  }
}

TEST(FlowblocksConnector, OneSegmentLayoutWithLevelEndsChangesNothing) {
  VexaDirection line;
  line.ChangeControl(fourSegments());
  // With y1 == y2 the drawn geometry stays as the four-segment record left it, but X1 and Y1 still
  // take the new values.
  line.ChangePosition(0, 0, 50, 50);
  EXPECT_EQ(line.lineDir(0), QLineF(150, 20, 150, 890));
  EXPECT_TRUE(line.imgRightVisible());
  EXPECT_EQ(line.arrowheadPosition(), QPointF(1050, 0));
  EXPECT_EQ(line.X1(), 0);
  EXPECT_EQ(line.Y1(), 50);
}

// Before any record is applied, the down arrowhead shows 150 twips in from the bottom-right corner
// and only segment 1 is visible. ArrowCode is checked on its own, apart from which arrowhead is
// shown.
TEST(FlowblocksConnector, NewConnectorShowsDownArrowheadAtBottomRight) {
  VexaDirection line;
  EXPECT_TRUE(line.imgDownVisible());
  EXPECT_FALSE(line.imgRightVisible());
  EXPECT_EQ(line.arrowheadPosition(), QPointF(line.Width() - 150, line.Height() - 150));
  EXPECT_TRUE(line.lineDirVisible(0));
  EXPECT_FALSE(line.lineDirVisible(1));
  EXPECT_EQ(line.ArrowCode(), RightArrow);
  EXPECT_EQ(line.FirstObject(), nullptr);
}

TEST(FlowblocksConnector, DeletedBoxReadsBackAsNull) {
  QWidget canvas;
  auto* from = new VexaModule(&canvas);
  auto* to = new VexaModule(&canvas);
  VexaDirection line(&canvas);
  line.setFirstObject(from);
  line.setSecondObject(to);
  EXPECT_EQ(line.FirstObject(), from);
  // Deleting the box through its own pointer also takes it off the canvas's children, and the
  // connector's stored reference then reads back as null. The other reference is left as it was.
  delete to;
  EXPECT_EQ(line.SecondObject(), nullptr);
  EXPECT_EQ(line.FirstObject(), from);
}

// The joined boxes on a white canvas of 300 x 200 pixels.
class FlowblocksConnectorOnCanvas : public JoinedBoxesFixture {
 protected:
  // 300 x 200 pixels is 4500 x 3000 twips at 15 twips per pixel.
  void SetUp() override { buildCanvas(QSize(300, 200)); }
};

TEST_F(FlowblocksConnectorOnCanvas, DrawsSegmentAndArrowheadInLineColourOnly) {
  // Straight down from (765, 660): segment at x = 765 + 70, arrowhead from
  // y = 660 + 990 to the target's top at 1800.
  ASSERT_FLOAT_EQ(line->Height(), 1140);
  const QImage shot = saveScreenshot(canvas, "connector");
  saveScreenshot(*line, "connector-alone");
  // Converts canvas twips to screenshot pixels by dividing by 15 and truncating: (835, 900)
  // becomes pixel (55, 60).
  const auto at = [&](float x, float y) { return QColor(shot.pixel(int(x / 15), int(y / 15))); };
  EXPECT_EQ(at(765 + 70, 900), VexaDirection::kLineColor);
  EXPECT_EQ(at(765 + 75, 660 + 990 + 40), VexaDirection::kLineColor);
  // Beside the segment, inside the connector, the canvas shows through.
  EXPECT_EQ(at(765 + 10, 1200), QColor(Qt::white));
  EXPECT_EQ(at(765 + 140, 1200), QColor(Qt::white));
}

// The second connector is 3000 x 3000 twips (200 x 200 pixels) and is created after the boxes, so
// it lies over the start box. childAt still returns the box's icon, which means the connector does
// not take the point. The press therefore reaches the box and raises exactly one MouseDown.
TEST_F(FlowblocksConnectorOnCanvas, MouseGoesThroughToBoxUnderneath) {
  // Route a second connector right across the start box, then press there.
  auto* across = new VexaDirection(&canvas);
  across->moveTwips(0, 0);
  across->resizeTwips(3000, 3000);
  across->show();
  QSignalSpy downs(from, &VexaModule::MouseDown);
  const QPoint onIcon = from->geometry().topLeft() + QPoint(10, 10);
  ASSERT_EQ(canvas.childAt(onIcon)->objectName(), "imgLogo");
  QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, onIcon);
  QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, onIcon);
  EXPECT_EQ(downs.count(), 1);
}

}  // namespace
