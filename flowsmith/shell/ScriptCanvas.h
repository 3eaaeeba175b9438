#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "BoxesAndArrows.h"
#include "clsDrawLine.h"

class CanvasSurface;
class QRubberBand;

namespace flowcore {
class clsModules;
}

// The boxes and arrows of one script on their drawing surface, and the link
// matrix between them: it places, deletes, drags and links boxes and routes
// their arrows. What needs a person (the toolbox choice, confirmations,
// property dialogs, the script menu) it asks for through the chosen-kind
// function or hands out as signals.
//
// Boxes and arrows are kept by index, as the dialogs and the link matrix
// address them: box 0 is the start module, box 1 the end module, placed
// boxes take the lowest free index from 2; arrow 0 is a hidden template and
// every drawn link uses an arrow of index 1 or more.
class ScriptCanvas : public QObject, public BoxesAndArrows {
  Q_OBJECT

 public:
  using Node = std::shared_ptr<flowcore::clsModules>;

  static constexpr float kStartBoxLeft = 1215;
  static constexpr float kStartBoxTop = 675;
  static constexpr float kEndBoxLeft = 1215;
  static constexpr float kEndBoxTop = 3870;

  // The surface is made as a child of host; it stays empty until a script
  // is loaded.
  explicit ScriptCanvas(QWidget* host);
  ~ScriptCanvas() override;

  // The module kind a release on the surface places (below 2: nothing).
  void setChosenKind(std::function<int()> chosenKind);

  int moduleUpperBound() const override { return static_cast<int>(m_boxes.size()) - 1; }
  VexaModule* cmVexaModule(int index) const override;
  int arrowUpperBound() const { return static_cast<int>(m_arrows.size()) - 1; }
  VexaDirection* VexaDirection1(int index) const override;
  QWidget* picMain() const override;
  CanvasSurface* surface() const;
  clsDrawLine& drawLine() { return m_drawLine; }

  // The default script's boxes: start and end joined by one arrow.
  void loadDefaultScript();
  // Everything but the start and end boxes goes; those two stay for a
  // script's start and end modules to take over.
  void clearScript();
  // A box for the node at its place: the start or end box for those
  // modules, a new box at the lowest free index for the others.
  int placeNode(const Node& node);
  // Draws a link from box `from` to box `to` (one arrow per pair of boxes);
  // routeLinksFrom shows the arrows once every link of a box is drawn.
  void linkBoxes(int from, int to);
  void routeLinksFrom(int index);

  // A new box of the kind at the place, named after the lowest free number.
  int AddModuleAt(int ModuleType, float X, float Y);
  // Deletes box Index with its arrows; link values that name its module
  // stay. The start and end boxes stay.
  void RemoveModule(int Index);

  // The arrows that leave box Index, in the order of the boxes they reach.
  std::vector<qint16> arrowsLeaving(int Index) const;
  // After a dialog rewrote box Index's row of the link matrix: the box
  // takes its module's name, the arrows it had before (oldArrows) go and
  // each link of the row gets an arrow. With a changed name, the links of
  // the boxes that lead to it follow the new name.
  void redrawEditedBox(int Index, const std::vector<qint16>& oldArrows,
                       const QString& previousName);

 signals:
  // The script changed by a hand on the canvas.
  void changed();
  void propertiesRequested(int index);
  void deleteRequested(int index);
  void scriptMenuRequested();
  void boxFocused(const QString& caption);
  // The link matrix has no place for the index of a box just loaded.
  void invalidBoxIndex();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int FreeModuleIndex() const;
  int FreeArrowIndex() const;
  QString freeModuleNumber(int moduleType, int index) const;
  VexaModule* loadModule(int index);
  void addToLinkMatrix(int index);
  void connectBox(VexaModule* box, int index);
  void detachBox(VexaModule* box);
  void unloadModule(int index);
  VexaDirection* loadArrow(int index);
  void unloadArrow(int index);
  void unloadArrowsOf(int Index);

  void onSurfaceMouseMove();
  void onSurfaceMouseUp(int Button, float X, float Y);
  void onBoxMouseDown(int index, int Button, float X, float Y);
  void onBoxMouseMove(int index, int Button, float X, float Y);
  void onBoxMouseUp(int index, int Button, float X, float Y);
  bool endDragOnBoxEdge(VexaModule* box, QEvent* event);
  void dropDraggedBox(float X, float Y, const QPoint& globalPoint);
  bool isOverSurface(const QPoint& globalPoint) const;
  void trackBoxFocus(VexaModule* box, QEvent* event);

  QPointer<CanvasSurface> m_surface;
  QRubberBand* m_dragOutline = nullptr;
  std::function<int()> m_chosenKind;
  clsDrawLine m_drawLine;
  std::vector<QPointer<VexaModule>> m_boxes;
  std::vector<QPointer<VexaDirection>> m_arrows;

  // Dragging: the box being dragged and where the button went down in it.
  int m_dragIndex = -1;
  QPointF m_grab;
};
