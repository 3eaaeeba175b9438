#pragma once

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "clsDrawLine.h"

class CanvasSurface;
class QAction;
class QDialog;
class QRubberBand;
class QScrollBar;
class VexaDirection;
class VexaModule;
class frmAppMain;

namespace flowcore {
class clsModules;
class colIVRS;
}  // namespace flowcore

// The window in which one script is drawn and edited: each module a box,
// each link an arrow, on a large scrollable surface. It keeps the link
// matrix, the script's common module and the changed flag, opens and saves
// the script file, starts the console on it and opens the property dialogs.
//
// Boxes and arrows are kept by index, as the dialogs and the link matrix
// address them: box 0 is the start module, box 1 the end module, placed
// boxes take the lowest free index from 2; arrow 0 is a hidden template and
// every drawn link uses an arrow of index 1 or more.
class frmScriptViewer : public QWidget {
  Q_OBJECT

 public:
  using Node = std::shared_ptr<flowcore::clsModules>;

  static constexpr float kStartBoxLeft = 1215;
  static constexpr float kStartBoxTop = 675;
  static constexpr float kEndBoxLeft = 1215;
  static constexpr float kEndBoxTop = 3870;
  // A canvas window that is neither maximized nor minimized: its size when
  // created, cascaded or restored (both default boxes and their arrow in
  // view), and the least it may shrink to (a box still shows beside the
  // scroll bars).
  static constexpr float kNormalWidth = 6000;
  static constexpr float kNormalHeight = 4800;
  static constexpr float kLeastWidth = 3000;
  static constexpr float kLeastHeight = 2250;

  // Loads the default script: start and end boxes joined by one arrow.
  explicit frmScriptViewer(frmAppMain* mainWindow = nullptr, QWidget* parent = nullptr);
  ~frmScriptViewer() override;

  QString FileName() const { return m_fileName; }
  void setFileName(const QString& fileName) { m_fileName = fileName; }
  bool isChanged() const { return m_changed; }

  // True while one of this canvas's dialogs is open; the canvas is disabled
  // then and the main window's commands leave it alone.
  bool isEditing() const { return !m_openDialog.isNull(); }
  void bringDialogForward();

  // True when the file was written; false when the author cancelled the
  // file dialog or the file could not be written (which is reported).
  bool SaveScript(bool ablnSaveAs = false);
  void OpenScript(const QString& astrFileName);
  void RunScript();
  // Asks to save a changed script: true when the window may close (saved,
  // or the changes dropped), false when the author cancelled or a dialog of
  // this canvas is open.
  bool QueryUnload();
  // Closes the window without asking again: QueryUnload has agreed.
  void closeAsAgreed();
  // Deletes the box that has the focus, unless it is the start or end box.
  void DeleteModule();
  // Opens the dialog of the box that has the focus.
  void ShowProperty();
  void ShowPropertyDialog();

  // The two items of the main window's popup menu reach the active canvas.
  void bindPopupItems(QAction* waveFiles, QAction* property);
  void unbindPopupItems();
  void mnuWaveFiles_Click();
  void mnuProperty_Click();

  // The box array (an index without a box gives nullptr).
  int moduleLowerBound() const { return 0; }
  int moduleUpperBound() const { return static_cast<int>(m_boxes.size()) - 1; }
  VexaModule* cmVexaModule(int index) const;
  // The arrow array (index 0 is the hidden template).
  int arrowUpperBound() const { return static_cast<int>(m_arrows.size()) - 1; }
  VexaDirection* VexaDirection1(int index) const;

  CanvasSurface* picMain() const { return m_surface; }
  QScrollBar* scrlVert() const { return m_vertical; }
  QScrollBar* scrlHori() const { return m_horizontal; }
  clsDrawLine& drawLine() { return m_drawLine; }
  Node commonModule() const { return m_commonModule; }
  frmAppMain* mainWindow() const { return m_main; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadDefaultScript();
  void clearScript();
  void loadScript(const flowcore::colIVRS& script);
  void placeBox(const Node& node, QHash<QString, int>& boxIndex,
                std::vector<std::pair<Node, int>>& placed);
  void LinkModules(const QHash<QString, int>& boxIndex, const QString& fromKey,
                   const QString& toKey);
  std::unique_ptr<flowcore::colIVRS> collectScript();
  bool chooseSaveName(QString& fileName);

  int AddModuleAt(int ModuleType, float X, float Y);
  int FreeModuleIndex() const;
  int FreeArrowIndex() const;
  QString freeModuleNumber(int moduleType, int index) const;
  VexaModule* loadModule(int index);
  void unloadModule(int index);
  VexaDirection* loadArrow(int index);
  void unloadArrow(int index);
  void RemoveModule(int Index);
  void clearLinksTo(const QString& moduleName);

  int activeModuleIndex() const;
  void ShowModuleProperties(int Index);
  void onModuleEditCompleted(int moduleType, int Index, bool Modified);
  void ApplyModuleEdit(int Index, bool Modified);
  void onOtherEditCompleted(bool Modified);
  void showScriptDialog(int which);

  void onSurfaceMouseMove();
  void onSurfaceMouseUp(int Button, float X, float Y);
  void onBoxMouseDown(int index, int Button, float X, float Y);
  void onBoxMouseMove(int index, int Button, float X, float Y);
  void onBoxMouseUp(int index, int Button, float X, float Y);
  void dropDraggedBox(float X, float Y, const QPoint& globalPoint);
  bool isOverSurface(const QPoint& globalPoint) const;

  int selectedModuleType() const;
  void layoutScrollBars();
  void scrollSurface();
  void showCritical(const QString& title, const QString& text);

  frmAppMain* m_main = nullptr;
  QString m_fileName;
  bool m_changed = false;
  bool m_closeAgreed = false;
  clsDrawLine m_drawLine;
  Node m_commonModule;

  CanvasSurface* m_surface = nullptr;
  QScrollBar* m_vertical = nullptr;
  QScrollBar* m_horizontal = nullptr;
  QRubberBand* m_dragOutline = nullptr;
  std::vector<QPointer<VexaModule>> m_boxes;
  std::vector<QPointer<VexaDirection>> m_arrows;

  // Dragging: the box being dragged and where the button went down in it.
  int m_dragIndex = -1;
  QPointF m_grab;

  // While a module dialog is open: the box's outgoing arrows and its name
  // when the dialog opened.
  std::vector<qint16> m_linkSnapshot;
  QString m_previousName;
  QPointer<QDialog> m_openDialog;

  QList<QMetaObject::Connection> m_popupConnections;
};
