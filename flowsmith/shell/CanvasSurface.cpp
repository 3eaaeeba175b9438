/*
 * Provides the canvas's white, mouse-tracking drawing area, sized from twips constants, and turns
 * Qt mouse moves and releases into MouseMove and MouseUp signals. Positions are sent in twips;
 * buttons and modifiers become bit codes.
 */
#include "CanvasSurface.h"

#include <QMouseEvent>

#include "flowblocks/TwipsWidget.h"

namespace {

int buttonCode(Qt::MouseButtons buttons) {
  // Left+right gives 3.
  return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
         (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers modifiers) {
  // Shift 1, Control 2, Alt 4; Ctrl+Alt gives 6.
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

}  // namespace

CanvasSurface::CanvasSurface(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("picMain"));
  setMouseTracking(true);
  setAutoFillBackground(true);
  QPalette surfacePalette = palette();
  surfacePalette.setColor(QPalette::Window, Qt::white);
  setPalette(surfacePalette);
  resize(TwipsWidget::toPixels(kWidthTwips), TwipsWidget::toPixels(kHeightTwips));
}

void CanvasSurface::mouseMoveEvent(QMouseEvent* event) {
  // Pixel positions times kTwipsPerPixel give twips.
  const QPointF at = event->position() * TwipsWidget::kTwipsPerPixel;
  emit MouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), float(at.x()),
                 float(at.y()));
}

void CanvasSurface::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF at = event->position() * TwipsWidget::kTwipsPerPixel;
  // button() gives only the released button, unlike the held buttons that moves report.
  emit MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), float(at.x()),
               float(at.y()));
}
