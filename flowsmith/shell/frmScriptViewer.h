#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "ScriptCanvas.h"
#include "ScriptDialog.h"

class CanvasSurface;
class QAction;
class QDialog;
class QScrollBar;
class ScriptDocument;
class VexaDirection;
class VexaModule;
class ScriptViewerHost;

namespace flowcore {
class clsModules;
}  // namespace flowcore

// The window in which one script is drawn and edited: the canvas of boxes
// and arrows inside scroll bars, the document that ties it to a file, and
// what needs the author: the questions before deleting, closing, saving and
// running, the file dialog and the property dialogs. The main window's
// commands reach the script through it; it reaches the main window through
// the host's interface.
class frmScriptViewer : public QWidget {
  Q_OBJECT

 public:
  using Node = std::shared_ptr<flowcore::clsModules>;

  static constexpr float kStartBoxLeft = ScriptCanvas::kStartBoxLeft;
  static constexpr float kStartBoxTop = ScriptCanvas::kStartBoxTop;
  static constexpr float kEndBoxLeft = ScriptCanvas::kEndBoxLeft;
  static constexpr float kEndBoxTop = ScriptCanvas::kEndBoxTop;
  // A canvas window that is neither maximized nor minimized: its size when
  // created, cascaded or restored (both default boxes and their arrow in
  // view), and the least it may shrink to (a box still shows beside the
  // scroll bars).
  static constexpr float kNormalWidth = 6000;
  static constexpr float kNormalHeight = 4800;
  static constexpr float kLeastWidth = 3000;
  static constexpr float kLeastHeight = 2250;

  // Loads the default script: start and end boxes joined by one arrow.
  explicit frmScriptViewer(ScriptViewerHost& host, QWidget* parent = nullptr);
  ~frmScriptViewer() override;

  QString FileName() const;
  void setFileName(const QString& fileName);
  bool isChanged() const;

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

  // The canvas's boxes and arrows, as the dialogs and the link matrix
  // address them (an index without a box or arrow gives nullptr; arrow 0 is
  // the hidden template).
  int moduleLowerBound() const { return 0; }
  int moduleUpperBound() const { return m_canvas->moduleUpperBound(); }
  VexaModule* cmVexaModule(int index) const { return m_canvas->cmVexaModule(index); }
  int arrowUpperBound() const { return m_canvas->arrowUpperBound(); }
  VexaDirection* VexaDirection1(int index) const { return m_canvas->VexaDirection1(index); }

  CanvasSurface* picMain() const;
  QScrollBar* scrlVert() const { return m_vertical; }
  QScrollBar* scrlHori() const { return m_horizontal; }
  clsDrawLine& drawLine() { return m_canvas->drawLine(); }
  Node commonModule() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The wheel scrolls the surface up and down, with Shift sideways; a
  // sideways wheel (or touchpad) scrolls sideways.
  void wheelEvent(QWheelEvent* event) override;

 private:
  void connectCanvas();
  bool chooseSaveName(QString& fileName);
  void showScriptMenu();
  void showBoxCaption(const QString& caption);
  void reportInvalidBoxIndex();

  int activeModuleIndex() const;
  void RemoveModule(int Index);
  void ShowModuleProperties(int Index);
  void onModuleEditCompleted(int moduleType, int Index, bool Modified);
  void ApplyModuleEdit(int Index, bool Modified);
  void onOtherEditCompleted(bool Modified);
  void showScriptDialog(ScriptWideDialog which);

  void layoutScrollBars();
  void fitScrollRanges();
  void scrollSurface();
  static void scrollBy(QScrollBar* bar, int angle);
  void showCritical(const QString& title, const QString& text);

  ScriptViewerHost& m_host;
  bool m_closeAgreed = false;
  // The document refers to the canvas: it is declared after it, so that it
  // goes first.
  std::unique_ptr<ScriptCanvas> m_canvas;
  std::unique_ptr<ScriptDocument> m_document;
  QScrollBar* m_vertical = nullptr;
  QScrollBar* m_horizontal = nullptr;

  // While a module dialog is open: the box's outgoing arrows and its name
  // when the dialog opened.
  std::vector<qint16> m_linkSnapshot;
  QString m_previousName;
  QPointer<QDialog> m_openDialog;

  QList<QMetaObject::Connection> m_popupConnections;
};
