#include "VexaDirection.h"

#include <QPainter>
#include <QPolygonF>

#include "VexaModule.h"

VexaDirection::VexaDirection(QWidget* parent) : TwipsWidget(parent) {
  // The connector is drawn over the canvas; clicks and drops pass through it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Start as one arrowhead's extent with the down arrowhead in its
  // bottom-right corner.
  resizeTwips(kArrowheadSize, kArrowheadSize);
  showArrowhead(DownArrow, QPointF(Width() - 150, Height() - 150));
  m_lines[0] = QLineF(0, 0, Width() - 75, Height() - 150);
}

VexaDirection::~VexaDirection() = default;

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
  update();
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
  update();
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
  painter.setPen(QPen(kLineColor, 1));
  for (int k = 0; k < kSegmentCount; ++k) {
    if (!m_lineVisible[k]) continue;
    painter.drawLine(QLineF(pixelPoint(m_lines[k].x1(), m_lines[k].y1()),
                            pixelPoint(m_lines[k].x2(), m_lines[k].y2())));
  }
  drawArrowhead(painter);
}

void VexaDirection::drawArrowhead(QPainter& painter) const {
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
  painter.drawPolygon(head);
}
