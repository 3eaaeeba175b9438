#pragma once

#include <QHash>
#include <QRect>
#include <QWidget>
#include <vector>

class VexaDirection;

// One transparent child spread over the whole canvas, under the boxes, that
// draws every connector placed on that canvas. A connector keeps its place,
// size and shown state as a widget but is never shown as a widget of its
// own: a thousand overlapping transparent siblings would make every repaint
// of the canvas work through all of their regions. The layer takes no
// mouse input and repaints only where a connector was or now is.
class ConnectorLayer : public QWidget {
  Q_OBJECT

 public:
  // The layer of the canvas, made on first use.
  static ConnectorLayer* of(QWidget* canvas);

  void add(VexaDirection* connector);
  void remove(VexaDirection* connector);
  // Repaints the area the connector was last drawn in and the one it takes now.
  void connectorChanged(VexaDirection* connector);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ConnectorLayer(QWidget* canvas);
  static QRect shownArea(const VexaDirection* connector);
  // The shown area with the pen's reach past its edges: what drawing the
  // connector may have touched.
  static QRect paintedArea(const VexaDirection* connector);
  void repaintArea(const QRect& area);
  void flushRepaints();

  std::vector<VexaDirection*> m_connectors;
  // Where each connector was last asked to be drawn, in layer pixels.
  QHash<const VexaDirection*, QRect> m_drawnAreas;
  // Areas to repaint, gathered while connectors change and handed to the
  // widget's update once control returns to the event loop.
  std::vector<QRect> m_pendingAreas;
};
