#pragma once

#include <QWidget>

// The canvas's drawing surface: a large area that holds every box and arrow.
// Mouse moves and releases come out in twips of the surface, with the
// classic button codes (left 1, right 2, middle 4).
class CanvasSurface : public QWidget {
  Q_OBJECT

 public:
  static constexpr float kWidthTwips = 85200;
  static constexpr float kHeightTwips = 54645;

  explicit CanvasSurface(QWidget* parent = nullptr);

 signals:
  void MouseMove(int Button, int Shift, float X, float Y);
  void MouseUp(int Button, int Shift, float X, float Y);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
