/*
 * One script canvas in the MDI frame: it owns a ScriptCanvas and a ScriptDocument built over it,
 * and places two scroll bars itself, moving the surface under them. Canvas signals come to this
 * widget, which reaches the main window only through ScriptViewerHost for the toolbox choice, the
 * shared file dialog, the popup menu, the status caption and the edit dialogs. An edit dialog is
 * kept in m_openDialog and the widget is disabled while it is open; its CompleteEdit signal
 * re-enables the widget and marks the document changed when something was modified. Every close
 * goes through QueryUnload unless closeAsAgreed has already set m_closeAgreed.
 */
#include "frmScriptViewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "CanvasSurface.h"
#include "CommonDialog.h"
#include "DesignerServices.h"
#include "ModuleDialog.h"
#include "ProgramIdentity.h"
#include "ScriptDocument.h"
#include "ScriptViewerHost.h"
#include "flowblocks/VexaModule.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/script/clsModules.h"
#include "flowcore/script/colIVRS.h"
#include "lineconf/ApplicationFolder.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsGeneral.h"

using namespace flowcore;

namespace {

// Scroll bar values count tens of twips.
constexpr float kTwipsPerScrollStep = 10;

}  // namespace

// The canvas is made before the document, which is built over it; the default script loads last,
// after the scroll bars and canvas signals are connected.
frmScriptViewer::frmScriptViewer(ScriptViewerHost& host, QWidget* parent)
    : QWidget(parent), m_host(host) {
  setObjectName(QStringLiteral("frmScriptViewer"));
  setWindowTitle(QStringLiteral("Vexa Script"));
  m_canvas = std::make_unique<ScriptCanvas>(this);
  m_document = std::make_unique<ScriptDocument>(*m_canvas);
  m_vertical = new QScrollBar(Qt::Vertical, this);
  m_vertical->setObjectName(QStringLiteral("scrlVert"));
  m_horizontal = new QScrollBar(Qt::Horizontal, this);
  m_horizontal->setObjectName(QStringLiteral("scrlHori"));
  connect(m_vertical, &QScrollBar::valueChanged, this, &frmScriptViewer::scrollSurface);
  connect(m_horizontal, &QScrollBar::valueChanged, this, &frmScriptViewer::scrollSurface);
  connectCanvas();
  // The minimum size comes from minimumSizeHint, so the canvas cannot shrink below its least width
  // and height.
  setMinimumSize(minimumSizeHint());
  resize(sizeHint());
  setWindowIcon(ProgramIdentity::icon());
  m_vertical->setValue(0);
  m_horizontal->setValue(0);
  m_document->loadDefault();
}

void frmScriptViewer::connectCanvas() {
  // The kind is read from the host on every call, so toolbox changes made after construction are
  // seen.
  m_canvas->setChosenKind([this] { return m_host.SelectedModuleType(); });
  connect(m_canvas.get(), &ScriptCanvas::propertiesRequested, this,
          &frmScriptViewer::ShowModuleProperties);
  connect(m_canvas.get(), &ScriptCanvas::deleteRequested, this, &frmScriptViewer::RemoveModule);
  connect(m_canvas.get(), &ScriptCanvas::scriptMenuRequested, this,
          &frmScriptViewer::showScriptMenu);
  connect(m_canvas.get(), &ScriptCanvas::boxFocused, this, &frmScriptViewer::showBoxCaption);
  connect(m_canvas.get(), &ScriptCanvas::invalidBoxIndex, this,
          &frmScriptViewer::reportInvalidBoxIndex);
}

// The MDI frame sizes a new, cascaded or restored window from these; without
// them it falls back to a bare title bar.
QSize frmScriptViewer::sizeHint() const {
  return QSize(TwipsWidget::toPixels(kNormalWidth), TwipsWidget::toPixels(kNormalHeight));
}

QSize frmScriptViewer::minimumSizeHint() const {
  return QSize(TwipsWidget::toPixels(kLeastWidth), TwipsWidget::toPixels(kLeastHeight));
}

// The canvas's boxes and arrows go first, while the members their signals
// reach still live.
frmScriptViewer::~frmScriptViewer() {
  // Shared popup actions are disconnected first, so they cannot call into a canvas that is being
  // destroyed.
  unbindPopupItems();
  m_document.reset();
  m_canvas.reset();
}

QString frmScriptViewer::FileName() const { return m_document->fileName(); }
void frmScriptViewer::setFileName(const QString& fileName) { m_document->setFileName(fileName); }
bool frmScriptViewer::isChanged() const { return m_document->isChanged(); }
frmScriptViewer::Node frmScriptViewer::commonModule() const { return m_document->commonModule(); }
CanvasSurface* frmScriptViewer::picMain() const { return m_canvas->surface(); }

// ---- what the canvas hands out -----------------------------------------------------

void frmScriptViewer::showScriptMenu() { m_host.mnuScript()->popup(QCursor::pos()); }

void frmScriptViewer::showBoxCaption(const QString& caption) { m_host.setStatusCaption(caption); }

void frmScriptViewer::reportInvalidBoxIndex() {
  // The box takes the surface as its parent.
  DesignerServices::messages().show(picMain(), QMessageBox::Critical, ProgramIdentity::title(),
                                    QStringLiteral("Invalid index value"), QMessageBox::Ok);
}

void frmScriptViewer::RemoveModule(int Index) {
  VexaModule* box = cmVexaModule(Index);
  if (!box) return;
  // The user is always asked before a box is removed, whatever its kind.
  const auto answer = DesignerServices::messages().show(
      this, QMessageBox::Question, ProgramIdentity::title(),
      QStringLiteral("Do you want to delete module [ ") + box->Caption() + QStringLiteral(" ]"),
      QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  // The kind is read before the canvas removes the module, while box still refers to it.
  const bool removable = box->ModuleType() != mtConnected && box->ModuleType() != mtTerminate;
  m_canvas->RemoveModule(Index);
  // The status bar named the box that had the focus: the deleted one.
  if (removable) showBoxCaption(QString());
}

void frmScriptViewer::DeleteModule() {
  const int index = activeModuleIndex();
  VexaModule* box = cmVexaModule(index);
  // Connected and terminate boxes are skipped without a question, and so is the case where no box
  // has the focus.
  if (!box || box->ModuleType() == mtConnected || box->ModuleType() == mtTerminate) return;
  RemoveModule(index);
}

int frmScriptViewer::activeModuleIndex() const {
  // Walks up from the focused widget to the first enclosing module box, stopping at this widget;
  // focus on a box's child gives that box's Index, and no box gives -1.
  for (QWidget* widget = focusWidget(); widget && widget != this; widget = widget->parentWidget())
    if (auto* box = qobject_cast<VexaModule*>(widget)) return box->property("Index").toInt();
  return -1;
}

// ---- scrolling -------------------------------------------------------------------

void frmScriptViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Skipped while minimized, when the sizes are not the real ones; the next restore resizes and
  // lays the bars out.
  if (isMinimized() || m_host.hostWindow()->isMinimized()) return;
  layoutScrollBars();
}

void frmScriptViewer::layoutScrollBars() {
  const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The bars run along the right and bottom edges and leave a corner square; std::max stops a
  // negative length on a tiny window.
  m_vertical->setGeometry(width() - thickness, 0, thickness, std::max(0, height() - thickness));
  m_horizontal->setGeometry(0, height() - thickness, std::max(0, width() - thickness), thickness);
  // Raised so the bars stay above the surface that moves beneath them.
  m_vertical->raise();
  m_horizontal->raise();
  fitScrollRanges();
}

// The bars span the surface beyond the window's outer size: its MDI frame
// when it has one.
void frmScriptViewer::fitScrollRanges() {
  const QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  const QSize outer = frame ? frame->size() : size();
  const float outerWidth = outer.width() * TwipsWidget::kTwipsPerPixel;
  const float outerHeight = outer.height() * TwipsWidget::kTwipsPerPixel;
  // The range covers the part of the surface past the frame, in 10-twip steps: a surface 3000
  // twips taller than the frame gives a maximum of 300, a single step of 3 and a page step of 30.
  const int verticalMax =
      std::max(0, int((CanvasSurface::kHeightTwips - outerHeight) / kTwipsPerScrollStep));
  const int horizontalMax =
      std::max(0, int((CanvasSurface::kWidthTwips - outerWidth) / kTwipsPerScrollStep));
  for (auto [bar, max] : {std::pair{m_vertical, verticalMax}, {m_horizontal, horizontalMax}}) {
    bar->setMaximum(max);
    bar->setSingleStep(std::max(1, max / 100));
    bar->setPageStep(std::max(1, max / 10));
  }
}

// One notch of the wheel (120 eighths of a degree) moves the bar the
// desktop's number of wheel lines, a small change each.
void frmScriptViewer::scrollBy(QScrollBar* bar, int angle) {
  constexpr int kNotch = 120;
  // With 3 wheel lines and a single step of 3, one notch of 120 moves the bar 9; a positive angle
  // lowers the value.
  const int steps = angle * QApplication::wheelScrollLines() * bar->singleStep() / kNotch;
  bar->setValue(bar->value() - steps);
}

void frmScriptViewer::wheelEvent(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  // With Shift held, vertical wheel motion scrolls sideways, and horizontal motion is used only
  // when there is no vertical motion.
  if (event->modifiers() & Qt::ShiftModifier) {
    scrollBy(m_horizontal, angle.y() != 0 ? angle.y() : angle.x());
  } else {
    scrollBy(m_vertical, angle.y());
    scrollBy(m_horizontal, angle.x());
  }
  // Accepted, so the wheel does not also reach the MDI area.
  event->accept();
}

void frmScriptViewer::scrollSurface() {
  // The surface moves opposite the bar values, each step being 10 twips turned into pixels.
  picMain()->move(-TwipsWidget::toPixels(m_horizontal->value() * kTwipsPerScrollStep),
                  -TwipsWidget::toPixels(m_vertical->value() * kTwipsPerScrollStep));
}

// ---- closing ---------------------------------------------------------------------

void frmScriptViewer::bringDialogForward() {
  if (!m_openDialog) return;
  m_openDialog->show();
  m_openDialog->raise();
  m_openDialog->activateWindow();
}

bool frmScriptViewer::QueryUnload() {
  // While a dialog is open the answer is no, and the dialog comes forward instead.
  if (isEditing()) {
    bringDialogForward();
    return false;
  }
  if (!isChanged()) return true;
  const auto answer = DesignerServices::messages().show(
      this, QMessageBox::Question, ProgramIdentity::title(),
      QStringLiteral("Do you want to save changes you made to ") + windowTitle(),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // No closes without saving; Yes closes only if the save succeeds; Cancel, or a failed or
  // cancelled save, keeps the window.
  return answer == QMessageBox::No || (answer == QMessageBox::Yes && SaveScript(false));
}

void frmScriptViewer::closeAsAgreed() {
  // Set before the close, so closeEvent accepts without asking a second time.
  m_closeAgreed = true;
  if (QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
    frame->close();
  else
    close();
}

void frmScriptViewer::closeEvent(QCloseEvent* event) {
  if (m_closeAgreed || QueryUnload())
    event->accept();
  else
    event->ignore();
}

void frmScriptViewer::showCritical(const QString& title, const QString& text) {
  DesignerServices::messages().show(this, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

// ---- saving, opening, running -----------------------------------------------------

namespace {

QString scriptFilter() {
  const QString ext = lineconf::clsGeneral::ScriptExtension();
  return QStringLiteral("Quorvel IVR Script (*.") + ext + QStringLiteral(") |*.") + ext;
}

}  // namespace

bool frmScriptViewer::chooseSaveName(QString& fileName) {
  CommonDialog& dialog = *m_host.dlgCommonDialog();
  dialog.DialogTitle = QStringLiteral("Save");
  dialog.CancelError = false;
  dialog.Flags = CommonDialog::kShowHelp | CommonDialog::kOverwritePrompt;
  // The window title plus the script extension is offered as the name; a cancel leaves FileName
  // empty, and the method then returns false.
  dialog.FileName = windowTitle() + clsGeneral::VexaScriptExt();
  dialog.Filter = scriptFilter();
  dialog.ShowSave(this);
  fileName = dialog.FileName;
  return !fileName.isEmpty();
}

bool frmScriptViewer::SaveScript(bool ablnSaveAs) {
  QString target = FileName();
  // Asks for a name only for Save As or when the script has none yet.
  if ((target.isEmpty() || ablnSaveAs) && !chooseSaveName(target)) return false;
  if (!m_document->save(target)) {
    showCritical(ScriptError::title(), m_document->lastError().text());
    return false;
  }
  const QString saved = FileName();
  // The title becomes the saved name with as many trailing characters removed as the extension
  // has.
  setWindowTitle(saved.left(saved.size() - clsGeneral::VexaScriptExt().size()));
  return true;
}

// A refused file still gives the window its path as caption, over the
// default script; the file name stays empty, so that a plain Save asks for
// a name instead of writing the default script over the file that could not
// be read. The surface draws again, and the pointer is back, before the
// refusal is shown: a modal box over a surface that does not paint leaves
// whatever was on the screen there.
void frmScriptViewer::OpenScript(const QString& astrFileName) {
  picMain()->setUpdatesEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ScriptDocument::OpenResult result = m_document->open(astrFileName);
  // A missing file leaves the title as it was; an opened or refused file gives its path.
  if (result != ScriptDocument::OpenResult::NoSuchFile) setWindowTitle(astrFileName);
  QApplication::restoreOverrideCursor();
  picMain()->setUpdatesEnabled(true);
  picMain()->update();
  if (result == ScriptDocument::OpenResult::Refused)
    showCritical(ScriptError::title(), m_document->lastError().text());
}

void frmScriptViewer::RunScript() {
  // Running needs a saved, unchanged file; answering No, or a save that fails, stops the run.
  if (FileName().isEmpty() || isChanged()) {
    const auto answer = DesignerServices::messages().show(
        this, QMessageBox::Information, ProgramIdentity::title(),
        QStringLiteral("You must save the script before run.\nDo you want to save it Now?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes || !SaveScript(false)) return;
  }
  // The console runs in the application folder: a path relative to where
  // the designer was started would name nothing there.
  const QString folder = lineconf::applicationFolder();
  DesignerServices::programs().startDetached(folder + QStringLiteral("/linedeck"),
                                             {QFileInfo(FileName()).absoluteFilePath()}, folder);
}

// ---- dialogs ---------------------------------------------------------------------

void frmScriptViewer::ShowProperty() {
  const int index = activeModuleIndex();
  // Does nothing when no box has the focus.
  if (index >= 0) ShowModuleProperties(index);
}

void frmScriptViewer::ShowPropertyDialog() { ShowProperty(); }

void frmScriptViewer::ShowModuleProperties(int Index) {
  VexaModule* box = cmVexaModule(Index);
  // Refused while another dialog is open, so at most one edit dialog exists per canvas.
  if (!box || !box->ModuleClass() || isEditing()) return;
  setEnabled(false);
  // The arrows that leave the box and its current name are kept, so that redrawEditedBox can
  // compare them after the edit.
  m_linkSnapshot = m_canvas->arrowsLeaving(Index);
  m_previousName = box->ModuleClass()->ModuleName();
  const int kind = box->ModuleType();
  ModuleDialog* dialog = m_host.createModuleDialog(kind);
  // With no dialog for this kind, the canvas is enabled again and nothing opens.
  if (!dialog) {
    setEnabled(true);
    return;
  }
  m_openDialog = dialog;
  connect(dialog, &ModuleDialog::CompleteEdit, this, [this, kind](qint16 index, bool modified) {
    onModuleEditCompleted(kind, index, modified);
  });
  // The open-script kind edits against the common module; every other kind gets drawLine().
  if (kind == mtOpenScript)
    dialog->Popup(box->ModuleClass(), commonModule(), this, qint16(Index));
  else
    dialog->Popup(box->ModuleClass(), &drawLine(), this, qint16(Index));
}

void frmScriptViewer::onModuleEditCompleted(int moduleType, int Index, bool Modified) {
  // Cleared first, so isEditing is false again before any redraw or focus change.
  m_openDialog = nullptr;
  // The end module has no name and no links: its prompt is all that changes.
  if (moduleType == mtTerminate) {
    onOtherEditCompleted(Modified);
    if (VexaModule* box = cmVexaModule(Index)) box->setFocus();
    return;
  }
  ApplyModuleEdit(Index, Modified);
}

void frmScriptViewer::ApplyModuleEdit(int Index, bool Modified) {
  setEnabled(true);
  // The redraw uses the snapshot and name stored when the dialog opened.
  if (Modified) m_canvas->redrawEditedBox(Index, m_linkSnapshot, m_previousName);
  // The stored name is cleared whether or not the edit changed anything.
  m_previousName.clear();
  if (Modified) m_document->setChanged(true);
  if (VexaModule* box = cmVexaModule(Index)) box->setFocus();
}

void frmScriptViewer::onOtherEditCompleted(bool Modified) {
  m_openDialog = nullptr;
  setEnabled(true);
  if (Modified) m_document->setChanged(true);
}

void frmScriptViewer::showScriptDialog(ScriptWideDialog which) {
  // Refused while any dialog is open, like ShowModuleProperties.
  if (isEditing()) return;
  setEnabled(false);
  ScriptDialog* dialog = m_host.createScriptDialog(which);
  if (!dialog) {
    setEnabled(true);
    return;
  }
  m_openDialog = dialog;
  connect(dialog, &ScriptDialog::CompleteEdit, this,
          [this](bool modified) { onOtherEditCompleted(modified); });
  dialog->Popup(commonModule());
}

void frmScriptViewer::mnuWaveFiles_Click() { showScriptDialog(ScriptWideDialog::WaveFiles); }

void frmScriptViewer::mnuProperty_Click() { showScriptDialog(ScriptWideDialog::LinkedScripts); }

void frmScriptViewer::bindPopupItems(QAction* waveFiles, QAction* property) {
  // Unbinding first leaves each item with one connection to this canvas; the handles are stored so
  // unbindPopupItems can remove just these.
  unbindPopupItems();
  m_popupConnections << connect(waveFiles, &QAction::triggered, this,
                                &frmScriptViewer::mnuWaveFiles_Click)
                     << connect(property, &QAction::triggered, this,
                                &frmScriptViewer::mnuProperty_Click);
}

void frmScriptViewer::unbindPopupItems() {
  // Only this canvas's own connections are removed; others on the shared actions stay.
  for (const auto& connection : m_popupConnections) disconnect(connection);
  m_popupConnections.clear();
}
