// Connectors on a canvas as the user sees them: what the window shows after
// connectors move, hide, show and go, which of them show with the canvas, and
// that each is drawn with the same pixels a plain line and polygon would give.

#include <gtest/gtest.h>

#include <QPainter>
#include <QScreen>
#include <QTest>

#include "JoinedBoxesFixture.h"

namespace {

const QColor kWhite(Qt::white);

// The joined boxes on a white canvas of 400 x 300 pixels.
class FlowblocksConnectorLayer : public JoinedBoxesFixture {
 protected:
  void SetUp() override { buildCanvas(QSize(400, 300)); }

  // What the window shows now: the painted backing store, not a fresh render.
  QColor shownAt(QPoint pixel) {
    const QImage shown = canvas.screen()->grabWindow(canvas.winId()).toImage();
    return shown.pixelColor(pixel);
  }

  // Waits until the window shows the colour at the pixel.
  bool showsSoon(QPoint pixel, const QColor& colour) {
    return QTest::qWaitFor([&] { return shownAt(pixel) == colour; }, 2000);
  }

  // A pixel on the connector's first segment, halfway along it.
  QPoint onFirstSegment() const {
    const QPointF middle = (line->lineDir(0).p1() + line->lineDir(0).p2()) / 2;
    return QPoint(int((line->Left() + middle.x()) / 15), int((line->Top() + middle.y()) / 15));
  }
};

TEST_F(FlowblocksConnectorLayer, WindowShowsConnectorWhereItNowLiesAndClearsWhereItWas) {
  const QPoint before = onFirstSegment();
  ASSERT_TRUE(showsSoon(before, VexaDirection::kLineColor));
  to->moveTwips(3900, 1800);
  from->moveTwips(3900, 300);
  route();
  const QPoint after = onFirstSegment();
  ASSERT_GT(after.x() - before.x(), 100);
  EXPECT_TRUE(showsSoon(after, VexaDirection::kLineColor));
  EXPECT_TRUE(showsSoon(before, kWhite));
}

TEST_F(FlowblocksConnectorLayer, HiddenOrDeletedConnectorLeavesTheWindow) {
  const QPoint on = onFirstSegment();
  ASSERT_TRUE(showsSoon(on, VexaDirection::kLineColor));
  line->hide();
  EXPECT_TRUE(line->isHidden());
  EXPECT_TRUE(showsSoon(on, kWhite));
  line->show();
  EXPECT_TRUE(line->isVisibleTo(&canvas));
  EXPECT_TRUE(showsSoon(on, VexaDirection::kLineColor));
  delete line;
  EXPECT_TRUE(showsSoon(on, kWhite));
}

TEST_F(FlowblocksConnectorLayer, ConnectorMadeOnShownCanvasWaitsForShow) {
  auto* later = new VexaDirection(&canvas);
  clsSetDirPos().SetupLine(from, to, later);
  EXPECT_FALSE(later->isVisibleTo(&canvas));
  delete line;  // the only other connector on the same route
  line = later;
  const QPoint on = onFirstSegment();
  ASSERT_TRUE(showsSoon(on, kWhite));
  later->show();
  EXPECT_TRUE(showsSoon(on, VexaDirection::kLineColor));
}

TEST(FlowblocksConnectorLayerShowing, ConnectorsShowWithTheCanvasUnlessHidden) {
  QWidget canvas;
  auto* shown = new VexaDirection(&canvas);
  auto* hidden = new VexaDirection(&canvas);
  hidden->hide();
  canvas.show();
  EXPECT_TRUE(shown->isVisibleTo(&canvas));
  EXPECT_FALSE(hidden->isVisibleTo(&canvas));
  canvas.hide();
  canvas.show();
  EXPECT_FALSE(hidden->isVisibleTo(&canvas));
  // Nothing on the canvas answers to the mouse for a connector.
  EXPECT_EQ(canvas.childAt(shown->geometry().center()), nullptr);
}

// Connector placements with segment ends and arrowheads at odd fractions of
// a pixel, also ending exactly on the connector's far edges.
struct Placement {
  const char* name;
  float left, top;
  clsControlPos route;
};

clsControlPos placed(ArrowDir arrow, float width, float height, QPointF head,
                     std::initializer_list<QPointF> ends) {
  clsControlPos r;
  r.ArrowDirection = arrow;
  r.ControlWidth = width;
  r.ControlHeight = height;
  r.ImgLeft = head.x();
  r.ImgTop = head.y();
  const QPointF* p = ends.begin();
  r.FirstLineX1 = p[0].x(), r.FirstLineY1 = p[0].y(), r.FirstLineX2 = p[1].x();
  r.FirstLineY2 = p[1].y();
  r.FirstLineVisible = true;
  r.SecondLineVisible = ends.size() > 2;
  if (r.SecondLineVisible) r.SecondLineX2 = p[2].x(), r.SecondLineY2 = p[2].y();
  r.ThirdLineVisible = ends.size() > 3;
  if (r.ThirdLineVisible) r.ThirdLineX2 = p[3].x(), r.ThirdLineY2 = p[3].y();
  r.FourthLineVisible = ends.size() > 4;
  if (r.FourthLineVisible) r.FourthLineX2 = p[4].x(), r.FourthLineY2 = p[4].y();
  return r;
}

const Placement kPlacements[] = {
    {"StraightDown", 2155, 2170, placed(DownArrow, 150, 830, {0, 680}, {{70, 0}, {70, 680}})},
    {"FourSegmentsToTheEdges", 307, 452,
     placed(RightArrow, 1213, 907, {1063, 0},
            {{150, 20}, {150, 907}, {10, 907}, {10, 75}, {1213, 75}})},
    {"DownLeftDown", 1009.5, 611,
     placed(DownArrow, 1532.5, 1111, {0, 961}, {{1522.5, 0}, {1522.5, 150}, {75, 150}, {75, 961}})},
    {"RightArrowheadOnTheFarEdge", 44, 29,
     placed(RightArrow, 1001, 151, {851, 0}, {{0, 75}, {851, 75}})},
};

// The connector drawn with plain lines and a plain polygon, cut at its edges.
QImage plainDrawing(const VexaDirection& line) {
  QImage image(line.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  const auto pixel = [&](QPointF twips) {
    return QPointF((line.Left() + float(twips.x())) / 15.0f - line.geometry().left(),
                   (line.Top() + float(twips.y())) / 15.0f - line.geometry().top());
  };
  painter.setPen(QPen(VexaDirection::kLineColor, 1));
  for (int k = 0; k < VexaDirection::kSegmentCount; ++k)
    if (line.lineDirVisible(k))
      painter.drawLine(QLineF(pixel(line.lineDir(k).p1()), pixel(line.lineDir(k).p2())));
  const QRectF head(pixel(line.arrowheadPosition()),
                    pixel(line.arrowheadPosition() + QPointF(150, 150)));
  QPolygonF shape;
  if (line.imgRightVisible())
    shape << head.topLeft() << QPointF(head.right(), head.center().y()) << head.bottomLeft();
  else
    shape << head.topLeft() << head.topRight() << QPointF(head.center().x(), head.bottom());
  painter.setBrush(VexaDirection::kLineColor);
  painter.drawPolygon(shape);
  return image;
}

TEST(FlowblocksConnectorPixels, CanvasShowsTheSamePixelsAsPlainLinesAndPolygon) {
  for (const Placement& p : kPlacements) {
    QWidget canvas;
    canvas.resize(300, 250);
    canvas.setAutoFillBackground(true);
    QPalette palette = canvas.palette();
    palette.setColor(QPalette::Window, Qt::white);
    canvas.setPalette(palette);
    auto* line = new VexaDirection(&canvas);
    line->moveTwips(p.left, p.top);
    line->ChangeControl(p.route);
    canvas.show();
    const QImage shot = canvas.grab().toImage().copy(line->geometry());
    const QImage plain = plainDrawing(*line);
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x)
        if (shot.pixelColor(x, y) != plain.pixelColor(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << p.name;
    EXPECT_GT(plain.size().width(), 0) << p.name;
  }
}

// The pixels of the connector's colour in an image.
int linePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == VexaDirection::kLineColor) ++count;
  return count;
}

// Pen strokes may reach a pixel past the connector's own rectangle (an
// arrowhead ending on its far edge): hiding or deleting the connector must
// clear those too, not leave a one-pixel remnant until something else
// repaints the canvas.
TEST(FlowblocksConnectorRemnants, HiddenOrDeletedConnectorLeavesNoPixelBehind) {
  for (const bool deleting : {false, true}) {
    for (const Placement& p : kPlacements) {
      QWidget canvas;
      canvas.resize(300, 250);
      canvas.setAutoFillBackground(true);
      QPalette palette = canvas.palette();
      palette.setColor(QPalette::Window, Qt::white);
      canvas.setPalette(palette);
      auto* line = new VexaDirection(&canvas);
      line->moveTwips(p.left, p.top);
      line->ChangeControl(p.route);
      canvas.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
      const auto shown = [&] { return canvas.screen()->grabWindow(canvas.winId()).toImage(); };
      ASSERT_TRUE(QTest::qWaitFor([&] { return linePixels(shown()) > 0; }, 2000)) << p.name;
      if (deleting)
        delete line;
      else
        line->hide();
      EXPECT_TRUE(QTest::qWaitFor([&] { return linePixels(shown()) == 0; }, 1000))
          << p.name << (deleting ? " deleted" : " hidden");
    }
  }
}

}  // namespace
