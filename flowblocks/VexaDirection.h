#pragma once

#include <QColor>
#include <QLineF>
#include <QPointer>
#include <array>

#include "TwipsWidget.h"
#include "clsControlPos.h"

class ConnectorLayer;
class QPainter;
class VexaModule;

// One link of the script on the canvas: up to four straight segments and an
// arrowhead pointing right or down, laid out from a route record. The
// connector never takes the mouse: clicks and drops go to what lies under it.
// Coordinates of segments and arrowhead are twips relative to the connector.
// On a canvas the connector is drawn by the canvas's ConnectorLayer; it keeps
// its geometry and shown state as a widget but never shows as one itself.
class VexaDirection : public TwipsWidget {
  Q_OBJECT

 public:
  static constexpr int kSegmentCount = 4;
  static constexpr float kArrowheadSize = 150.0f;
  // The pen's strokes may reach this many pixels past the connector's
  // rectangle (an arrowhead's outline on its far edge).
  static constexpr int kPenWidth = 1;
  static inline const QColor kLineColor{32, 37, 238};

  explicit VexaDirection(QWidget* parent = nullptr);
  ~VexaDirection() override;

  // Applies a route record: size, arrowhead and the shown segments. A hidden
  // segment keeps its coordinates.
  void ChangeControl(const clsControlPos& aoclsControlPos);

  // Stores X1, X2, Y1 and Y2 and lays out one segment between them without
  // changing the connector's size or which segments show.
  void ChangePosition(float aX1, float aX2, float aY1, float aY2);

  // The two boxes this connector joins. They are guarded: a deleted box reads
  // back as null instead of dangling.
  VexaModule* FirstObject() const;
  void setFirstObject(VexaModule* New_FirstObject);
  VexaModule* SecondObject() const;
  void setSecondObject(VexaModule* New_SecondObject);

  // Stored coordinates of the one-segment layout; setting them redraws nothing.
  float X1() const { return m_x1; }
  float X2() const { return m_x2; }
  float Y1() const { return m_y1; }
  float Y2() const { return m_y2; }
  void setX1(float value) { m_x1 = value; }
  void setX2(float value) { m_x2 = value; }
  void setY1(float value) { m_y1 = value; }
  void setY2(float value) { m_y2 = value; }
  ArrowDir ArrowCode() const { return m_arrowCode; }
  void setArrowCode(ArrowDir value) { m_arrowCode = value; }

  // What is drawn: segment k+1 is lineDir(k); both arrowhead images share
  // one position.
  QLineF lineDir(int index) const { return m_lines.at(index); }
  bool lineDirVisible(int index) const { return m_lineVisible.at(index); }
  bool imgRightVisible() const { return m_rightVisible; }
  bool imgDownVisible() const { return m_downVisible; }
  QPointF arrowheadPosition() const { return m_arrowhead; }

  // Shows or hides the connector; on a canvas it is drawn by the layer.
  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void geometryApplied() override;

 private:
  friend class ConnectorLayer;

  void joinLayerOf(QWidget* canvas);
  void leaveLayer();
  void redraw();
  void showArrowhead(int direction, QPointF position);
  void PlaceArrow();
  // Draws segments and arrowhead with (0, 0) at the connector's top-left.
  void drawConnector(QPainter& painter) const;
  static void drawSegment(QPainter& painter, const QRect& bounds, const QLineF& segment);
  void drawArrowhead(QPainter& painter, const QRect& bounds) const;

  std::array<QLineF, kSegmentCount> m_lines{};
  std::array<bool, kSegmentCount> m_lineVisible{true, false, false, false};
  bool m_rightVisible = true;
  bool m_downVisible = false;
  QPointF m_arrowhead;
  float m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
  ArrowDir m_arrowCode = RightArrow;
  QPointer<VexaModule> m_firstObject;
  QPointer<VexaModule> m_secondObject;
  QPointer<ConnectorLayer> m_layer;
};
