// Connector routing between two boxes: every route shape, the boundaries
// between shapes, and laying a real connector out between two real boxes.

#include <gtest/gtest.h>

#include <QPointF>
#include <ostream>
#include <vector>

#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/clsSetDirPos.h"

// Lets a failed record comparison print every field of the record.
void PrintTo(const clsControlPos& r, std::ostream* os) {
  *os << "{arrow " << r.ArrowDirection << " img (" << r.ImgLeft << "," << r.ImgTop << ") size "
      << r.ControlWidth << "x" << r.ControlHeight << " shown " << r.FirstLineVisible
      << r.SecondLineVisible << r.ThirdLineVisible << r.FourthLineVisible << " seg1 ("
      << r.FirstLineX1 << "," << r.FirstLineY1 << ")-(" << r.FirstLineX2 << "," << r.FirstLineY2
      << ") seg2 (" << r.SecondLineX2 << "," << r.SecondLineY2 << ") seg3 (" << r.ThirdLineX2 << ","
      << r.ThirdLineY2 << ") seg4 (" << r.FourthLineX2 << "," << r.FourthLineY2 << ")}";
}

namespace {

// Box sizes in twips. Compact is 62 x 24 pixels and full is 154 x 78 pixels, at 15 twips per
// pixel.
constexpr float kCompactW = 930, kCompactH = 360, kFullW = 2310, kFullH = 1170;

TwipsRect compactAt(float left, float top) { return {left, top, kCompactW, kCompactH}; }
TwipsRect fullAt(float left, float top) { return {left, top, kFullW, kFullH}; }

// left and top place the connector on the canvas, in twips. width and height are its record size,
// and arrowhead is the arrowhead's place inside the connector.
struct RouteCase {
  const char* name;
  TwipsRect from;
  TwipsRect to;
  float left, top, width, height;
  ArrowDir arrow;
  QPointF arrowhead;
  // Start of segment 1, then the end of each shown segment.
  std::vector<QPointF> points;
};

// The record a case expects: unused fields stay 0 and false.
clsControlPos expectedRecord(const RouteCase& c) {
  clsControlPos r;
  r.ArrowDirection = c.arrow;
  r.ImgLeft = c.arrowhead.x();
  r.ImgTop = c.arrowhead.y();
  r.ControlWidth = c.width;
  r.ControlHeight = c.height;
  // One more point than segments: five points make four visible segments. Segments past that count
  // keep their end points at 0.
  const size_t shown = c.points.size() - 1;
  r.FirstLineVisible = shown >= 1;
  r.SecondLineVisible = shown >= 2;
  r.ThirdLineVisible = shown >= 3;
  r.FourthLineVisible = shown >= 4;
  r.FirstLineX1 = c.points[0].x();
  r.FirstLineY1 = c.points[0].y();
  r.FirstLineX2 = c.points[1].x();
  r.FirstLineY2 = c.points[1].y();
  if (shown >= 2) r.SecondLineX2 = c.points[2].x(), r.SecondLineY2 = c.points[2].y();
  if (shown >= 3) r.ThirdLineX2 = c.points[3].x(), r.ThirdLineY2 = c.points[3].y();
  if (shown >= 4) r.FourthLineX2 = c.points[4].x(), r.FourthLineY2 = c.points[4].y();
  return r;
}

// Source for most cases: a compact box at (1000, 1000); its right edge is
// 1930, bottom 1360, centre (1465, 1180).
const TwipsRect S = compactAt(1000, 1000);

// BelowLeft as an example: the target's centre x is 465, so the connector's left is 465 - 75 = 390
// and its width is 1465 - 390 = 1075. Its height is 2000 - 1360 = 640, and the arrowhead sits at
// 640 - 150 = 490. The boundary cases show where the shape changes. A target 200 twips off to
// either side still goes straight down. A gap of 301 twips below the source is well below, but a
// gap of 300 is near and turns right. A vertical offset of up to 150 twips still goes straight
// right, while 151 adds segments.
const RouteCase kCases[] = {
    {"BelowLeft",
     S,
     compactAt(0, 2000),
     390,
     1360,
     1075,
     640,
     DownArrow,
     {0, 490},
     {{1065, 0}, {1065, 150}, {75, 150}, {75, 490}}},
    {"BelowRight",
     S,
     compactAt(2000, 2000),
     1465,
     1360,
     1075,
     640,
     DownArrow,
     {925, 490},
     {{10, 0}, {10, 150}, {1000, 150}, {1000, 490}}},
    {"BelowInLineFullBoxes",
     fullAt(1000, 1000),
     fullAt(1000, 3000),
     2155,
     2170,
     150,
     830,
     DownArrow,
     {0, 680},
     {{70, 0}, {70, 680}}},
    {"BelowLeftByExactly200IsInLine",
     S,
     compactAt(800, 2000),
     1465,
     1360,
     150,
     640,
     DownArrow,
     {0, 490},
     {{70, 0}, {70, 490}}},
    {"BelowRightByExactly200IsInLine",
     S,
     compactAt(1200, 2000),
     1465,
     1360,
     150,
     640,
     DownArrow,
     {0, 490},
     {{70, 0}, {70, 490}}},
    {"Below301IsWellBelow",
     S,
     compactAt(1000, 1661),
     1465,
     1360,
     150,
     301,
     DownArrow,
     {0, 151},
     {{70, 0}, {70, 151}}},
    {"BelowExactly300IsNear",
     S,
     compactAt(1000, 1660),
     850,
     1360,
     615,
     960,
     RightArrow,
     {0, 405},
     {{605, 0}, {605, 950}, {1, 950}, {1, 480}}},
    {"RightLower",
     S,
     compactAt(3000, 1400),
     1930,
     1180,
     1070,
     475,
     RightArrow,
     {920, 325},
     {{0, 10}, {150, 10}, {150, 400}, {920, 400}}},
    {"RightInLine",
     S,
     compactAt(3000, 1000),
     1930,
     1105,
     1070,
     150,
     RightArrow,
     {920, 0},
     {{0, 70}, {920, 70}}},
    {"RightLowerByExactly150IsInLine",
     S,
     compactAt(3000, 1150),
     1930,
     1105,
     1070,
     150,
     RightArrow,
     {920, 0},
     {{0, 70}, {920, 70}}},
    {"RightHigherByExactly150IsInLine",
     S,
     compactAt(3000, 850),
     1930,
     1105,
     1070,
     150,
     RightArrow,
     {920, 0},
     {{0, 70}, {920, 70}}},
    {"RightHigherBy151",
     S,
     compactAt(3000, 849),
     1930,
     954,
     1070,
     226,
     RightArrow,
     {920, 0},
     {{0, 216}, {150, 216}, {150, 75}, {920, 75}}},
    {"RightHigher",
     S,
     compactAt(3000, 200),
     1930,
     305,
     1070,
     875,
     RightArrow,
     {920, 0},
     {{0, 865}, {150, 865}, {150, 75}, {920, 75}}},
    {"RightExactly300IsNear",
     S,
     compactAt(2230, 1000),
     700,
     1105,
     1530,
     405,
     RightArrow,
     {1380, 0},
     {{755, 255}, {755, 395}, {10, 395}, {10, 75}, {1380, 75}}},
    {"NearBelowRight",
     S,
     compactAt(1600, 1400),
     1315,
     1360,
     285,
     700,
     RightArrow,
     {135, 145},
     {{150, 0}, {150, 690}, {10, 690}, {10, 220}, {135, 220}}},
    {"NearBelowRightCentreAboveBottom",
     S,
     compactAt(1600, 1200),
     1315,
     1305,
     285,
     500,
     RightArrow,
     {135, 0},
     {{150, 55}, {150, 490}, {10, 490}, {10, 75}, {135, 75}}},
    {"NearBelowRightNarrowGetsFloorWidth",
     S,
     compactAt(1470, 1400),
     1315,
     1360,
     160,
     700,
     RightArrow,
     {10, 145},
     {{150, 0}, {150, 690}, {10, 690}, {10, 220}, {10, 220}}},
    {"NearOverlapRightTallTarget",
     S,
     fullAt(1200, 1300),
     700,
     1360,
     765,
     750,
     RightArrow,
     {350, 0},
     {{755, 0}, {755, 150}, {10, 150}, {10, 75}, {350, 75}}},
    {"NearOverlapUnderSource",
     S,
     compactAt(1100, 1050),
     700,
     1155,
     765,
     355,
     RightArrow,
     {250, 0},
     {{755, 205}, {755, 345}, {10, 345}, {10, 75}, {250, 75}}},
    {"NearLeftCentreAboveSourceBottom",
     S,
     compactAt(500, 1100),
     350,
     1205,
     1115,
     555,
     RightArrow,
     {0, 0},
     {{1105, 155}, {1105, 545}, {1, 545}, {1, 75}}},
    {"NearLeftCentre75BelowSourceBottom",
     S,
     compactAt(500, 1255),
     350,
     1360,
     1115,
     555,
     RightArrow,
     {0, 0},
     {{1105, 0}, {1105, 545}, {1, 545}, {1, 75}}},
    {"LeftAbove",
     S,
     compactAt(0, 0),
     -150,
     105,
     1615,
     1405,
     RightArrow,
     {0, 0},
     {{1595, 1255}, {1595, 1385}, {1, 1385}, {1, 75}}},
    {"ToItself",
     S,
     S,
     850,
     1105,
     615,
     405,
     RightArrow,
     {0, 0},
     {{595, 255}, {595, 385}, {1, 385}, {1, 75}}},
};

class FlowblocksRouteShape : public ::testing::TestWithParam<RouteCase> {};

TEST_P(FlowblocksRouteShape, PlacesConnectorAndFillsRecord) {
  const RouteCase& c = GetParam();
  // ComputeRoute works from the two twips rectangles alone, with no widgets. The whole record is
  // compared at once, unused fields included.
  const clsSetDirPos::Route route = clsSetDirPos::ComputeRoute(c.from, c.to);
  EXPECT_FLOAT_EQ(route.Left, c.left);
  EXPECT_FLOAT_EQ(route.Top, c.top);
  EXPECT_EQ(route.Record, expectedRecord(c));
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(AllCases, FlowblocksRouteShape, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A box on a plain canvas, placed in twips.
VexaModule* boxOn(QWidget& canvas, flowcore::VexaModuleType kind, const TwipsRect& place) {
  auto* box = new VexaModule(&canvas);
  box->init(kind, QStringLiteral("7"));
  // init leaves a box compact, so only a full-width place switches it to full mode.
  if (place.Width == kFullW) box->ShowfullMode();
  box->moveTwips(place.Left, place.Top);
  return box;
}

TEST(FlowblocksSetupLine, LaysRealConnectorOutBetweenRealBoxes) {
  QWidget canvas;
  canvas.resize(800, 600);
  VexaModule* from = boxOn(canvas, flowcore::mtPlayClass, fullAt(1000, 1000));
  VexaModule* to = boxOn(canvas, flowcore::mtDigitClass, fullAt(1000, 3000));
  auto* line = new VexaDirection(&canvas);

  // Both boxes match BelowInLineFullBoxes, so the same placement is expected. In pixels, 2155 / 15
  // = 143.7 rounds to 144, 2170 / 15 = 144.7 to 145, and 830 / 15 = 55.3 to 55.
  ASSERT_TRUE(clsSetDirPos().SetupLine(from, to, line));

  EXPECT_FLOAT_EQ(line->Left(), 2155);
  EXPECT_FLOAT_EQ(line->Top(), 2170);
  EXPECT_FLOAT_EQ(line->Width(), 150);
  EXPECT_FLOAT_EQ(line->Height(), 830);
  EXPECT_EQ(line->geometry(), QRect(144, 145, 10, 55));  // twips rounded to pixels
  EXPECT_TRUE(line->imgDownVisible());
  EXPECT_FALSE(line->imgRightVisible());
  EXPECT_EQ(line->arrowheadPosition(), QPointF(0, 680));
  EXPECT_EQ(line->lineDir(0), QLineF(70, 0, 70, 680));
}

TEST(FlowblocksSetupLine, FollowsBoxAfterItMovesAndSwitchesMode) {
  QWidget canvas;
  VexaModule* from = boxOn(canvas, flowcore::mtPlayClass, S);
  VexaModule* to = boxOn(canvas, flowcore::mtPlayClass, compactAt(3000, 990));
  auto* line = new VexaDirection(&canvas);
  clsSetDirPos router;
  router.SetupLine(from, to, line);
  // 1070 = 3000 - 1930, the gap from the source's right edge to the target's left edge.
  EXPECT_FLOAT_EQ(line->Width(), 1070);

  to->move(to->pos() + QPoint(0, 100));  // moved in pixels: 1500 twips lower
  from->ShowfullMode();
  // SetupLine reads each box's current position and layout from the widget. The result therefore
  // matches ComputeRoute on a full source and a target moved from 990 to 2490 twips.
  router.SetupLine(from, to, line);
  const clsSetDirPos::Route expected =
      clsSetDirPos::ComputeRoute(fullAt(1000, 1000), compactAt(3000, 2490));
  EXPECT_EQ(line->twipsRect().Left, expected.Left);
  EXPECT_EQ(line->twipsRect().Top, expected.Top);
  EXPECT_EQ(line->Width(), expected.Record.ControlWidth);
  EXPECT_EQ(line->Height(), expected.Record.ControlHeight);
}

TEST(FlowblocksSetupLine, MissingBoxOrConnectorChangesNothing) {
  QWidget canvas;
  VexaModule* box = boxOn(canvas, flowcore::mtPlayClass, S);
  auto* line = new VexaDirection(&canvas);
  line->moveTwips(45, 60);
  const TwipsRect before = line->twipsRect();
  clsSetDirPos router;
  // A null start box, a null end box or a null connector returns false and leaves the connector's
  // place and size as they were.
  EXPECT_FALSE(router.SetupLine(nullptr, box, line));
  EXPECT_FALSE(router.SetupLine(box, nullptr, line));
  EXPECT_FALSE(router.SetupLine(box, box, nullptr));
  EXPECT_EQ(line->twipsRect().Left, before.Left);
  EXPECT_EQ(line->twipsRect().Top, before.Top);
  EXPECT_EQ(line->twipsRect().Width, before.Width);
}

}  // namespace
