#include "VexaDirection.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>
#include <QtMath>
#include <algorithm>

#include "ConnectorLayer.h"
#include "VexaModule.h"

// On a canvas the connector is made a window of its own that is never
// created: the canvas's painting and composing pass over windows, while the
// connector keeps its parent, geometry and shown/hidden state.
VexaDirection::VexaDirection(QWidget* parent)
    : TwipsWidget(parent, parent ? Qt::Window : Qt::WindowFlags()) {
  // The connector is drawn over the canvas; clicks and drops pass through it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Start as one arrowhead's extent with the down arrowhead in its
  // bottom-right corner.
  resizeTwips(kArrowheadSize, kArrowheadSize);
  showArrowhead(DownArrow, QPointF(Width() - 150, Height() - 150));
  m_lines[0] = QLineF(0, 0, Width() - 75, Height() - 150);
  // Like any child, shown along with a canvas that is not shown yet.
  if (parent && !parent->isVisible()) setAttribute(Qt::WA_WState_Hidden, false);
  joinLayerOf(parentWidget());
}

VexaDirection::~VexaDirection() { leaveLayer(); }

void VexaDirection::joinLayerOf(QWidget* canvas) {
  if (!canvas) return;
  m_layer = ConnectorLayer::of(canvas);
  m_layer->add(this);
}

void VexaDirection::leaveLayer() {
  if (m_layer) m_layer->remove(this);
  m_layer = nullptr;
}

// On a canvas only the shown/hidden state changes: the layer draws the
// connector, so the widget itself is never shown as a window.
void VexaDirection::setVisible(bool visible) {
  if (!m_layer) {
    TwipsWidget::setVisible(visible);
    return;
  }
  setAttribute(Qt::WA_WState_ExplicitShowHide);
  setAttribute(Qt::WA_WState_Hidden, !visible);
  m_layer->connectorChanged(this);
}

bool VexaDirection::event(QEvent* event) {
  if (event->type() == QEvent::ParentAboutToChange) leaveLayer();
  if (event->type() == QEvent::ParentChange) joinLayerOf(parentWidget());
  return TwipsWidget::event(event);
}

void VexaDirection::geometryApplied() { redraw(); }

void VexaDirection::redraw() {
  if (m_layer)
    m_layer->connectorChanged(this);
  else
    update();
}

void VexaDirection::ChangeControl(const clsControlPos& aoclsControlPos) {
  const clsControlPos& r = aoclsControlPos;
  resizeTwips(r.ControlWidth, r.ControlHeight);
  showArrowhead(r.ArrowDirection, QPointF(r.ImgLeft, r.ImgTop));
  m_lineVisible = {r.FirstLineVisible, r.SecondLineVisible, r.ThirdLineVisible,
                   r.FourthLineVisible};
  if (m_lineVisible[0])
    m_lines[0] = QLineF(r.FirstLineX1, r.FirstLineY1, r.FirstLineX2, r.FirstLineY2);
  // Each further segment starts where the previous one ends now, also when
  // the previous one is hidden and kept its old coordinates.
  const std::array<QPointF, kSegmentCount> ends{QPointF(), QPointF(r.SecondLineX2, r.SecondLineY2),
                                                QPointF(r.ThirdLineX2, r.ThirdLineY2),
                                                QPointF(r.FourthLineX2, r.FourthLineY2)};
  for (int k = 1; k < kSegmentCount; ++k) {
    if (m_lineVisible[k]) m_lines[k] = QLineF(m_lines[k - 1].p2(), ends[k]);
  }
  redraw();
}

void VexaDirection::ChangePosition(float aX1, float aX2, float aY1, float aY2) {
  m_x1 = aX1;
  m_x2 = aX2;
  m_y1 = aY1;
  m_y2 = aY2;
  PlaceArrow();
}

void VexaDirection::PlaceArrow() {
  const float w = Width();
  const float h = Height();
  if (m_y2 > m_y1 && m_x2 > m_x1) {
    showArrowhead(DownArrow, QPointF(w - 150, h - 150));
    m_lines[0] = QLineF(0, 0, w - 75, h - 150);
  } else if (m_y2 < m_y1 && m_x2 >= m_x1) {
    showArrowhead(RightArrow, QPointF(w - 150, 0));
    m_lines[0] = QLineF(0, h, w - 150, 75);
  } else if (m_y2 > m_y1 && m_x2 <= m_x1) {
    showArrowhead(DownArrow, QPointF(0, h - 150));
    m_lines[0] = QLineF(75, h - 150, w, 0);
  } else if (m_y2 < m_y1 && m_x2 < m_x1) {
    showArrowhead(RightArrow, QPointF(0, 0));
    m_lines[0] = QLineF(0, 75, w, h);
  } else {
    return;
  }
  redraw();
}

void VexaDirection::showArrowhead(int direction, QPointF position) {
  m_downVisible = direction == DownArrow;
  m_rightVisible = direction == RightArrow;
  m_arrowhead = position;
}

VexaModule* VexaDirection::FirstObject() const { return m_firstObject.data(); }

void VexaDirection::setFirstObject(VexaModule* New_FirstObject) { m_firstObject = New_FirstObject; }

VexaModule* VexaDirection::SecondObject() const { return m_secondObject.data(); }

void VexaDirection::setSecondObject(VexaModule* New_SecondObject) {
  m_secondObject = New_SecondObject;
}

void VexaDirection::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawConnector(painter);
}

void VexaDirection::drawConnector(QPainter& painter) const {
  const QRect bounds(QPoint(0, 0), size());
  painter.setPen(QPen(kLineColor, kPenWidth));
  for (int k = 0; k < kSegmentCount; ++k) {
    if (!m_lineVisible[k]) continue;
    drawSegment(painter, bounds,
                QLineF(pixelPoint(m_lines[k].x1(), m_lines[k].y1()),
                       pixelPoint(m_lines[k].x2(), m_lines[k].y2())));
  }
  drawArrowhead(painter, bounds);
}

namespace {

// The pixels from the one holding a point to the one holding another.
QRect pixelsBetween(QPointF a, QPointF b) {
  return QRect(QPoint(qFloor(std::min(a.x(), b.x())), qFloor(std::min(a.y(), b.y()))),
               QPoint(qFloor(std::max(a.x(), b.x())), qFloor(std::max(a.y(), b.y()))));
}

// The pixels a filled shape inside the area can take: those whose centres
// lie in it, allowing for rounding at its edges.
QRect pixelCentresWithin(const QRectF& area) {
  constexpr qreal kSlack = 1e-3;
  return QRect(QPoint(qCeil(area.left() - 0.5 - kSlack), qCeil(area.top() - 0.5 - kSlack)),
               QPoint(qFloor(area.right() - 0.5 + kSlack), qFloor(area.bottom() - 0.5 + kSlack)));
}

// Draws with the painter cut off at the connector's edges, as a widget of
// its own would be; the cut is left out where nothing reaches past them.
template <typename Draw>
void drawInside(QPainter& painter, const QRect& bounds, const QRect& reach, Draw draw) {
  if (bounds.contains(reach)) {
    draw();
    return;
  }
  painter.save();
  painter.setClipRect(bounds, Qt::IntersectClip);
  draw();
  painter.restore();
}

}  // namespace

// A level or upright segment is filled as the pixel rectangle a one-pixel
// line covers, from the pixel holding one end to the pixel holding the
// other: the same pixels, but filling a column of pixels costs far less
// than stepping a line through it pixel by pixel.
void VexaDirection::drawSegment(QPainter& painter, const QRect& bounds, const QLineF& segment) {
  const QRect covered = pixelsBetween(segment.p1(), segment.p2());
  const bool straight = segment.x1() == segment.x2() || segment.y1() == segment.y2();
  if (straight && segment.length() >= 0.5) {
    painter.fillRect(covered & bounds, kLineColor);
    return;
  }
  drawInside(painter, bounds, covered.adjusted(-1, -1, 1, 1), [&] { painter.drawLine(segment); });
}

void VexaDirection::drawArrowhead(QPainter& painter, const QRect& bounds) const {
  if (!m_rightVisible && !m_downVisible) return;
  const QPointF topLeft = pixelPoint(m_arrowhead.x(), m_arrowhead.y());
  const QPointF bottomRight =
      pixelPoint(m_arrowhead.x() + kArrowheadSize, m_arrowhead.y() + kArrowheadSize);
  const QRectF area(topLeft, bottomRight);
  QPolygonF head;
  if (m_rightVisible) {
    head << area.topLeft() << QPointF(area.right(), area.center().y()) << area.bottomLeft();
  } else {
    head << area.topLeft() << area.topRight() << QPointF(area.center().x(), area.bottom());
  }
  painter.setBrush(kLineColor);
  drawInside(painter, bounds, pixelCentresWithin(area), [&] { painter.drawPolygon(head); });
}
