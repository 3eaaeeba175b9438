#include "ScriptCanvas.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include "CanvasSurface.h"
#include "flowblocks/ModuleKindText.h"
#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowcore/FlowcoreError.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/script/clsModules.h"

using namespace flowcore;

namespace {

// The pointer tool (0) and the start module (1), which every script holds
// once, place no box; every later kind does.
bool placesABox(int kind) { return kind >= flowcore::mtTimeout; }

// A reserved name without its brackets: "[Connected]" gives "Connected".
QString bare(const QString& bracketed) { return bracketed.mid(1, bracketed.size() - 2); }

// The box's description text box.
QWidget* descriptionOf(VexaModule* box) {
  return box->findChild<QWidget*>(QStringLiteral("txtDescription"), Qt::FindDirectChildrenOnly);
}

bool isStartOrEnd(const VexaModule* box) {
  return box->ModuleType() == mtConnected || box->ModuleType() == mtTerminate;
}

template <typename Slots>
int firstFreeIndex(const Slots& entries) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].isNull()) return static_cast<int>(i);
  return static_cast<int>(entries.size());
}

template <typename Slots>
void dropTrailingFreeSlots(Slots& entries) {
  while (!entries.empty() && entries.back().isNull()) entries.pop_back();
}

}  // namespace

ScriptCanvas::ScriptCanvas(QWidget* host) : m_surface(new CanvasSurface(host)) {
  m_dragOutline = new QRubberBand(QRubberBand::Rectangle, m_surface);
  connect(m_surface, &CanvasSurface::MouseMove, this, [this] { onSurfaceMouseMove(); });
  connect(m_surface, &CanvasSurface::MouseUp, this,
          [this](int button, int, float x, float y) { onSurfaceMouseUp(button, x, y); });
}

// Boxes and arrows go first, while the members their signals reach still live.
ScriptCanvas::~ScriptCanvas() {
  for (const auto& box : m_boxes)
    if (box) detachBox(box);
  delete m_surface;
}

void ScriptCanvas::setChosenKind(std::function<int()> chosenKind) {
  m_chosenKind = std::move(chosenKind);
}

QWidget* ScriptCanvas::picMain() const { return m_surface; }
CanvasSurface* ScriptCanvas::surface() const { return m_surface; }

// ---- the script's boxes ----------------------------------------------------------

void ScriptCanvas::loadDefaultScript() {
  m_surface->move(0, 0);
  // Arrow 0 only serves as the template the others are loaded from.
  auto* arrowTemplate = new VexaDirection(m_surface);
  arrowTemplate->hide();
  m_arrows.assign(1, arrowTemplate);

  VexaModule* start = loadModule(0);
  addToLinkMatrix(0);
  start->init(mtConnected, bare(clsGeneral::STATE_CONNECTED()));
  start->moveTwips(kStartBoxLeft, kStartBoxTop);
  VexaModule* end = loadModule(1);
  addToLinkMatrix(1);
  end->init(mtTerminate, bare(clsGeneral::STATE_END()));
  end->moveTwips(kEndBoxLeft, kEndBoxTop);
  ModuleLinks::setValue(*start->ModuleClass(), ModuleProperty::NextModule,
                        clsGeneral::STATE_END());
  loadArrow(1);
  m_drawLine.setLineMatrix(0, 1, 1);
  m_drawLine.RedefineModule(0, *this, clsDrawLine::kArrowsLeaving);
}

void ScriptCanvas::clearScript() {
  for (int i = arrowUpperBound(); i >= 1; --i) unloadArrow(i);
  for (int i = moduleUpperBound(); i >= 2; --i) unloadModule(i);
  addToLinkMatrix(0);
  addToLinkMatrix(1);
}

int ScriptCanvas::placeNode(const Node& node) {
  const int kind = node->ModuleType();
  const int index = kind == mtConnected ? 0 : kind == mtTerminate ? 1 : FreeModuleIndex();
  VexaModule* box = index < 2 ? cmVexaModule(index) : loadModule(index);
  addToLinkMatrix(index);
  box->initClass(node);
  float left = 0, top = 0;
  try {
    if (const auto module = node->getModule()) {
      left = float(module->Left());
      top = float(module->Top());
    }
  } catch (const FlowcoreError&) {
    // A place that is not a number puts the box in the corner.
  }
  box->moveTwips(left, top);
  box->show();
  return index;
}

void ScriptCanvas::linkBoxes(int from, int to) {
  // Two links of one module to the same box share one arrow.
  if (m_drawLine.LineMatrix(from, to) > 0) return;
  const int arrow = FreeArrowIndex();
  m_drawLine.setLineMatrix(from, to, qint16(arrow));
  loadArrow(arrow);
}

void ScriptCanvas::routeLinksFrom(int index) {
  m_drawLine.RedefineModule(index, *this, clsDrawLine::kArrowsLeaving);
}

// ---- boxes and arrows ------------------------------------------------------------

VexaModule* ScriptCanvas::cmVexaModule(int index) const {
  if (index < 0 || index >= static_cast<int>(m_boxes.size())) return nullptr;
  return m_boxes[index].data();
}

VexaDirection* ScriptCanvas::VexaDirection1(int index) const {
  if (index < 0 || index >= static_cast<int>(m_arrows.size())) return nullptr;
  return m_arrows[index].data();
}

int ScriptCanvas::FreeModuleIndex() const { return firstFreeIndex(m_boxes); }
int ScriptCanvas::FreeArrowIndex() const { return firstFreeIndex(m_arrows); }

VexaModule* ScriptCanvas::loadModule(int index) {
  auto* box = new VexaModule(m_surface);
  box->setProperty("Index", index);
  // The surface's cross (a tool is chosen) is not the box's pointer.
  box->setCursor(Qt::ArrowCursor);
  box->installEventFilter(this);
  descriptionOf(box)->installEventFilter(this);
  if (index >= static_cast<int>(m_boxes.size())) m_boxes.resize(index + 1);
  m_boxes[index] = box;
  connectBox(box, index);
  box->show();
  return box;
}

// The matrix only answers; telling the author is the window's part.
void ScriptCanvas::addToLinkMatrix(int index) {
  if (!m_drawLine.Add(index, *this)) emit invalidBoxIndex();
}

void ScriptCanvas::connectBox(VexaModule* box, int index) {
  connect(box, &VexaModule::ShowProperty, this, [this, index] { emit propertiesRequested(index); });
  connect(box, &VexaModule::Delete, this, [this, index] { emit deleteRequested(index); });
  connect(box, &VexaModule::Change, this, &ScriptCanvas::changed);
  connect(box, &VexaModule::ModeChange, this,
          [this, index] { m_drawLine.RedefineModule(index, *this, clsDrawLine::kArrowsBothWays); });
  connect(box, &VexaModule::MouseDown, this, [this, index](int button, int, float x, float y) {
    onBoxMouseDown(index, button, x, y);
  });
  connect(box, &VexaModule::MouseMove, this, [this, index](int button, int, float x, float y) {
    onBoxMouseMove(index, button, x, y);
  });
  connect(box, &VexaModule::MouseUp, this,
          [this, index](int button, int, float x, float y) { onBoxMouseUp(index, button, x, y); });
}

void ScriptCanvas::detachBox(VexaModule* box) {
  box->removeEventFilter(this);
  descriptionOf(box)->removeEventFilter(this);
  disconnect(box, nullptr, this, nullptr);
}

// The box goes at once from the array; the widget itself is deleted once
// the event that asked for it (its own key or menu) has finished.
void ScriptCanvas::unloadModule(int index) {
  VexaModule* box = cmVexaModule(index);
  if (!box) return;
  box->hide();
  box->deleteLater();
  m_boxes[index] = nullptr;
  dropTrailingFreeSlots(m_boxes);
}

VexaDirection* ScriptCanvas::loadArrow(int index) {
  auto* arrow = new VexaDirection(m_surface);
  arrow->hide();
  arrow->lower();
  if (index >= static_cast<int>(m_arrows.size())) m_arrows.resize(index + 1);
  m_arrows[index] = arrow;
  return arrow;
}

void ScriptCanvas::unloadArrow(int index) {
  VexaDirection* arrow = VexaDirection1(index);
  if (index < 1 || !arrow) return;
  arrow->hide();
  arrow->deleteLater();
  m_arrows[index] = nullptr;
  dropTrailingFreeSlots(m_arrows);
}

// The number a new box's module is named with: its index, or the next number
// whose name no other module has.
QString ScriptCanvas::freeModuleNumber(int moduleType, int index) const {
  for (int number = index;; ++number) {
    const QString candidate = ModuleKindText::caption(moduleType, QString::number(number));
    bool taken = false;
    for (const auto& box : m_boxes)
      if (box && box->ModuleClass() &&
          box->ModuleClass()->ModuleName().trimmed().compare(candidate.trimmed(),
                                                             Qt::CaseInsensitive) == 0)
        taken = true;
    if (!taken) return QString::number(number);
  }
}

int ScriptCanvas::AddModuleAt(int ModuleType, float X, float Y) {
  const int index = FreeModuleIndex();
  const QString number = freeModuleNumber(ModuleType, index);
  VexaModule* box = loadModule(index);
  addToLinkMatrix(index);
  box->init(static_cast<VexaModuleType>(ModuleType), number);
  box->moveTwips(X, Y);
  box->show();
  return index;
}

void ScriptCanvas::RemoveModule(int Index) {
  VexaModule* box = cmVexaModule(Index);
  if (!box || isStartOrEnd(box)) return;
  // The links of other modules that name it keep their value: only the
  // arrows go. The author sees the name again in those modules' dialogs.
  unloadArrowsOf(Index);
  unloadModule(Index);
  m_drawLine.Delete(Index, *this);
  if (m_dragIndex == Index) m_dragIndex = -1;
  emit changed();
}

void ScriptCanvas::unloadArrowsOf(int Index) {
  for (int j = 0; j <= m_drawLine.UpperBound(); ++j) {
    if (m_drawLine.LineMatrix(Index, j) > 0) unloadArrow(m_drawLine.LineMatrix(Index, j));
    if (m_drawLine.LineMatrix(j, Index) > 0) unloadArrow(m_drawLine.LineMatrix(j, Index));
  }
}

std::vector<qint16> ScriptCanvas::arrowsLeaving(int Index) const {
  std::vector<qint16> arrows(m_drawLine.UpperBound() + 1, 0);
  for (int j = 0; j <= m_drawLine.UpperBound(); ++j) arrows[j] = m_drawLine.LineMatrix(Index, j);
  return arrows;
}

void ScriptCanvas::redrawEditedBox(int Index, const std::vector<qint16>& oldArrows,
                                   const QString& previousName) {
  VexaModule* box = cmVexaModule(Index);
  if (!box || !box->ModuleClass()) return;
  const QString name = box->ModuleClass()->ModuleName();
  box->setCaption(name);
  for (qint16 arrow : oldArrows)
    if (arrow > 0) unloadArrow(arrow);
  const int last = std::min(int(oldArrows.size()) - 1, m_drawLine.UpperBound());
  for (int j = 0; j <= last; ++j) {
    if (m_drawLine.LineMatrix(Index, j) <= 0) continue;
    const int arrow = FreeArrowIndex();
    loadArrow(arrow);
    m_drawLine.setLineMatrix(Index, j, qint16(arrow));
  }
  m_drawLine.RedefineModule(Index, *this, clsDrawLine::kArrowsLeaving,
                            name != previousName ? previousName : QString());
}

// ---- mouse -----------------------------------------------------------------------

void ScriptCanvas::onSurfaceMouseMove() {
  const int kind = m_chosenKind ? m_chosenKind() : 0;
  m_surface->setCursor(placesABox(kind) ? Qt::CrossCursor : Qt::ArrowCursor);
}

void ScriptCanvas::onSurfaceMouseUp(int Button, float X, float Y) {
  if (Button == VexaModule::kRightButton) {
    emit scriptMenuRequested();
    return;
  }
  const int kind = m_chosenKind ? m_chosenKind() : 0;
  if (!placesABox(kind)) return;
  AddModuleAt(kind, X, Y);
  emit changed();
}

void ScriptCanvas::onBoxMouseDown(int index, int Button, float X, float Y) {
  if (Button != 1) return;
  VexaModule* box = cmVexaModule(index);
  if (!box) return;
  m_dragIndex = index;
  m_grab = QPointF(X, Y);
  m_dragOutline->setGeometry(box->geometry());
}

void ScriptCanvas::onBoxMouseMove(int index, int Button, float X, float Y) {
  VexaModule* box = cmVexaModule(index);
  if (index != m_dragIndex || !(Button & 1) || !box) return;
  const QPointF corner(box->Left() + X - m_grab.x(), box->Top() + Y - m_grab.y());
  m_dragOutline->setGeometry(QRect(TwipsWidget::toPixels(float(corner.x())),
                                   TwipsWidget::toPixels(float(corner.y())), box->width(),
                                   box->height()));
  m_dragOutline->show();
}

// The release arrives at the box the drag started on, wherever the mouse is:
// the drop point is that box's corner plus the release point in it.
void ScriptCanvas::onBoxMouseUp(int index, int Button, float X, float Y) {
  VexaModule* box = cmVexaModule(index);
  if (index != m_dragIndex || Button != 1 || !box) return;
  const QPoint inBox(TwipsWidget::toPixels(X), TwipsWidget::toPixels(Y));
  dropDraggedBox(box->Left() + X, box->Top() + Y, box->mapToGlobal(inBox));
}

// Only the visible surface, or a box or arrow on it, takes a drop: not the
// scroll bars, another window or anything outside this canvas.
bool ScriptCanvas::isOverSurface(const QPoint& globalPoint) const {
  const QWidget* under = QApplication::widgetAt(globalPoint);
  return under && (under == m_surface || m_surface->isAncestorOf(under));
}

void ScriptCanvas::dropDraggedBox(float X, float Y, const QPoint& globalPoint) {
  const int index = m_dragIndex;
  VexaModule* box = cmVexaModule(index);
  m_dragIndex = -1;
  m_dragOutline->hide();
  if (!box) return;
  if (!isOverSurface(globalPoint)) {
    m_grab = QPointF();
    return;
  }
  const float left = X - float(m_grab.x());
  const float top = Y - float(m_grab.y());
  m_grab = QPointF();
  if (left == box->Left() && top == box->Top()) return;
  box->moveTwips(left, top);
  m_drawLine.RedefineModule(index, *this, clsDrawLine::kArrowsBothWays);
  emit changed();
}

bool ScriptCanvas::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<VexaModule*>(watched);
  if (box && event->type() == QEvent::MouseButtonRelease) return endDragOnBoxEdge(box, event);
  // The focus may also enter and leave a box through its description.
  if (!box && watched->objectName() == QLatin1String("txtDescription"))
    box = qobject_cast<VexaModule*>(watched->parent());
  if (box) trackBoxFocus(box, event);
  return QObject::eventFilter(watched, event);
}

// A release on the box's own bare edge (no band, icon or label under it)
// ends the drag started there and goes no further: the surface would take
// it for a click that places a box or shows the script menu.
bool ScriptCanvas::endDragOnBoxEdge(VexaModule* box, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() == Qt::LeftButton && box->property("Index").toInt() == m_dragIndex) {
    const QPointF at = mouse->position() * TwipsWidget::kTwipsPerPixel;
    dropDraggedBox(box->Left() + float(at.x()), box->Top() + float(at.y()),
                   mouse->globalPosition().toPoint());
  }
  return true;
}

void ScriptCanvas::trackBoxFocus(VexaModule* box, QEvent* event) {
  if (event->type() == QEvent::FocusIn) emit boxFocused(box->Caption());
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    QWidget* focused = QApplication::focusWidget();
    if (focused != box && !box->isAncestorOf(focused)) box->setBorderStyle(0);
  }
}
