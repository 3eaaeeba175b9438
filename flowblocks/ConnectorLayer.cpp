#include "ConnectorLayer.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "VexaDirection.h"

ConnectorLayer::ConnectorLayer(QWidget* canvas) : QWidget(canvas) {
  setObjectName(QStringLiteral("connectorLayer"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(canvas->rect());
  canvas->installEventFilter(this);
  // Under every box, as connectors are drawn under the boxes they join.
  lower();
  show();
}

ConnectorLayer* ConnectorLayer::of(QWidget* canvas) {
  if (!canvas) return nullptr;
  auto* layer = canvas->findChild<ConnectorLayer*>(QString(), Qt::FindDirectChildrenOnly);
  return layer ? layer : new ConnectorLayer(canvas);
}

void ConnectorLayer::add(VexaDirection* connector) {
  if (std::find(m_connectors.begin(), m_connectors.end(), connector) != m_connectors.end()) return;
  m_connectors.push_back(connector);
  connectorChanged(connector);
}

void ConnectorLayer::remove(VexaDirection* connector) {
  const auto found = std::find(m_connectors.begin(), m_connectors.end(), connector);
  if (found == m_connectors.end()) return;
  m_connectors.erase(found);
  repaintArea(m_drawnAreas.take(connector));
}

QRect ConnectorLayer::shownArea(const VexaDirection* connector) {
  return connector->isHidden() ? QRect() : connector->geometry();
}

QRect ConnectorLayer::paintedArea(const VexaDirection* connector) {
  const QRect shown = shownArea(connector);
  const int reach = VexaDirection::kPenWidth;
  return shown.isEmpty() ? shown : shown.adjusted(-reach, -reach, reach, reach);
}

void ConnectorLayer::connectorChanged(VexaDirection* connector) {
  const QRect now = paintedArea(connector);
  QRect& drawn = m_drawnAreas[connector];
  // A connector that changes within its own area repaints that area once.
  if (drawn != now) repaintArea(drawn);
  repaintArea(now);
  drawn = now;
}

void ConnectorLayer::repaintArea(const QRect& area) {
  if (area.isEmpty()) return;
  if (m_pendingAreas.empty())
    QMetaObject::invokeMethod(this, &ConnectorLayer::flushRepaints, Qt::QueuedConnection);
  m_pendingAreas.push_back(area);
}

// A few areas are repainted each on its own. Many (a dragged box with many
// connectors) are repainted as the one rectangle around them: a region of
// hundreds of rectangles costs more to build and to clip every line against
// than painting the little extra it leaves out.
void ConnectorLayer::flushRepaints() {
  constexpr size_t kMostSeparateAreas = 16;
  if (m_pendingAreas.size() <= kMostSeparateAreas) {
    for (const QRect& area : m_pendingAreas) update(area);
  } else {
    QRect around;
    for (const QRect& area : m_pendingAreas) around |= area;
    update(around);
  }
  m_pendingAreas.clear();
}

void ConnectorLayer::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  for (const VexaDirection* connector : m_connectors) {
    const QRect area = shownArea(connector);
    if (area.isEmpty() || !paintedArea(connector).intersects(dirty)) continue;
    painter.translate(area.topLeft());
    connector->drawConnector(painter);
    painter.translate(-area.topLeft());
  }
}

bool ConnectorLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}
