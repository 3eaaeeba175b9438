/*
 * Keeps the widget's rectangle in twips and works out its pixel geometry by rounding each edge.
 * Every twips move or resize goes through applyGeometry, which sets the pixel rectangle only when
 * it changes and then calls geometryApplied. current() takes over a position set in pixels before
 * a twips value is read or changed.
 */
#include "TwipsWidget.h"

#include <QMoveEvent>
#include <cmath>

TwipsWidget::TwipsWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

int TwipsWidget::toPixels(float twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

void TwipsWidget::setLeft(float left) { moveTwips(left, current().Top); }

void TwipsWidget::setTop(float top) { moveTwips(current().Left, top); }

void TwipsWidget::moveTwips(float left, float top) {
  m_twips.Left = left;
  m_twips.Top = top;
  applyGeometry();
}

void TwipsWidget::resizeTwips(float width, float height) {
  // A pending pixel move is taken over first, so the resize keeps that position rather than the
  // old twips one.
  current();
  m_twips.Width = width;
  m_twips.Height = height;
  applyGeometry();
}

QRect TwipsWidget::pixelGeometry() const {
  const int left = toPixels(m_twips.Left);
  const int top = toPixels(m_twips.Top);
  const int right = toPixels(m_twips.Left + m_twips.Width);
  const int bottom = toPixels(m_twips.Top + m_twips.Height);
  // Rounding both edges instead of the width keeps neighbours touching: Left 10 and Width 20 give
  // pixel edges 1 and 2, so the width is 1.
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void TwipsWidget::applyGeometry() {
  const QRect target = pixelGeometry();
  if (geometry() == target) return;
  setGeometry(target);
  geometryApplied();
}

QPointF TwipsWidget::pixelPoint(float x, float y) const {
  current();
  const QRect frame = pixelGeometry();
  return QPointF((m_twips.Left + x) / kTwipsPerPixel - frame.left(),
                 (m_twips.Top + y) / kTwipsPerPixel - frame.top());
}

const TwipsRect& TwipsWidget::current() const {
  if (pos() != pixelGeometry().topLeft()) {
    m_twips.Left = pos().x() * kTwipsPerPixel;
    m_twips.Top = pos().y() * kTwipsPerPixel;
  }
  return m_twips;
}

void TwipsWidget::moveEvent(QMoveEvent* event) {
  current();
  QWidget::moveEvent(event);
}
