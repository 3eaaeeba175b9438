#pragma once

#include <QWidget>

#include "TwipsRect.h"

// A widget whose place and size are kept in twips, the canvas's unit (15
// twips a pixel). Pixel edges are rounded from the twips edges, so widgets
// placed next to each other in twips stay next to each other on screen.
// Moving the widget in pixels (QWidget::move) updates the twips position.
class TwipsWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr float kTwipsPerPixel = 15.0f;

  explicit TwipsWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

  float Left() const { return current().Left; }
  float Top() const { return current().Top; }
  float Width() const { return current().Width; }
  float Height() const { return current().Height; }
  TwipsRect twipsRect() const { return current(); }

  void setLeft(float left);
  void setTop(float top);
  void moveTwips(float left, float top);
  void resizeTwips(float width, float height);

  static int toPixels(float twips);
  static float toPixelsExact(float twips) { return twips / kTwipsPerPixel; }

 protected:
  // Pixel position, inside this widget, of a point given in twips relative
  // to the widget's own top-left corner.
  QPointF pixelPoint(float x, float y) const;

  void moveEvent(QMoveEvent* event) override;
  // Called after a twips change moved or resized the widget in pixels, also
  // while the widget is hidden.
  virtual void geometryApplied() {}

 private:
  void applyGeometry();
  QRect pixelGeometry() const;
  // The twips place, first taking over a move made in pixels (a hidden
  // widget gets its move event only when it is shown).
  const TwipsRect& current() const;

  mutable TwipsRect m_twips;
};
