#include "frmScriptViewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyle>

#include "CanvasSurface.h"
#include "CommonDialog.h"
#include "DesignerServices.h"
#include "ModuleDialogRegistry.h"
#include "ModuleLinks.h"
#include "flowblocks/ModuleKindText.h"
#include "flowblocks/VexaDirection.h"
#include "flowblocks/VexaModule.h"
#include "flowcore/ClsScript.h"
#include "flowcore/FlowcoreError.h"
#include "flowcore/clsCommon.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/clsModules.h"
#include "flowcore/colIVRS.h"
#include "frmAppMain.h"
#include "lineconf/ApplicationFolder.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsGeneral.h"
#include "modCommon.h"

using namespace flowcore;

namespace {

// A reserved name without its brackets: "[Connected]" gives "Connected".
QString bare(const QString& bracketed) { return bracketed.mid(1, bracketed.size() - 2); }

QString boxKey(const QString& moduleName) {
  return ModuleLinks::linkValue(moduleName).toCaseFolded();
}

// The box's description text box.
QWidget* descriptionOf(VexaModule* box) {
  return box->findChild<QWidget*>(QStringLiteral("txtDescription"), Qt::FindDirectChildrenOnly);
}

// Scroll bar values count tens of twips.
constexpr float kTwipsPerScrollStep = 10;

}  // namespace

frmScriptViewer::frmScriptViewer(frmAppMain* mainWindow, QWidget* parent)
    : QWidget(parent), m_main(mainWindow) {
  setObjectName(QStringLiteral("frmScriptViewer"));
  setWindowTitle(QStringLiteral("Vexa Script"));
  m_surface = new CanvasSurface(this);
  m_vertical = new QScrollBar(Qt::Vertical, this);
  m_vertical->setObjectName(QStringLiteral("scrlVert"));
  m_horizontal = new QScrollBar(Qt::Horizontal, this);
  m_horizontal->setObjectName(QStringLiteral("scrlHori"));
  m_dragOutline = new QRubberBand(QRubberBand::Rectangle, m_surface);
  connect(m_vertical, &QScrollBar::valueChanged, this, &frmScriptViewer::scrollSurface);
  connect(m_horizontal, &QScrollBar::valueChanged, this, &frmScriptViewer::scrollSurface);
  connect(m_surface, &CanvasSurface::MouseMove, this, [this] { onSurfaceMouseMove(); });
  connect(m_surface, &CanvasSurface::MouseUp, this,
          [this](int button, int, float x, float y) { onSurfaceMouseUp(button, x, y); });
  setMinimumSize(minimumSizeHint());
  resize(sizeHint());
  loadDefaultScript();
}

// The MDI frame sizes a new, cascaded or restored window from these; without
// them it falls back to a bare title bar.
QSize frmScriptViewer::sizeHint() const {
  return QSize(TwipsWidget::toPixels(kNormalWidth), TwipsWidget::toPixels(kNormalHeight));
}

QSize frmScriptViewer::minimumSizeHint() const {
  return QSize(TwipsWidget::toPixels(kLeastWidth), TwipsWidget::toPixels(kLeastHeight));
}

// Boxes and arrows go first, while the members their signals reach still live.
frmScriptViewer::~frmScriptViewer() {
  unbindPopupItems();
  for (const auto& box : m_boxes) {
    if (!box) continue;
    box->removeEventFilter(this);
    descriptionOf(box)->removeEventFilter(this);
    disconnect(box, nullptr, this, nullptr);
  }
  delete m_surface;
}

// ---- the default script ------------------------------------------------------

void frmScriptViewer::loadDefaultScript() {
  modCommon::SetDialogIcon(this);
  m_fileName.clear();
  m_surface->move(0, 0);
  m_vertical->setValue(0);
  m_horizontal->setValue(0);

  // Arrow 0 only serves as the template the others are loaded from.
  auto* arrowTemplate = new VexaDirection(m_surface);
  arrowTemplate->hide();
  m_arrows.assign(1, arrowTemplate);

  VexaModule* start = loadModule(0);
  m_drawLine.Add(0, *this);
  start->init(mtConnected, bare(clsGeneral::STATE_CONNECTED()));
  start->moveTwips(kStartBoxLeft, kStartBoxTop);
  VexaModule* end = loadModule(1);
  m_drawLine.Add(1, *this);
  end->init(mtTerminate, bare(clsGeneral::STATE_END()));
  end->moveTwips(kEndBoxLeft, kEndBoxTop);
  ModuleLinks::setValue(*start->ModuleClass(), QStringLiteral("NextModule"),
                        clsGeneral::STATE_END());
  loadArrow(1);
  m_drawLine.setLineMatrix(0, 1, 1);
  m_drawLine.RedefineModule(0, *this, 1);

  m_commonModule = std::make_shared<clsModules>();
  m_commonModule->initClass(mtCommon);
  m_commonModule->setModuleName(bare(clsGeneral::COMMON_NAME()));
  if (auto common = std::dynamic_pointer_cast<clsCommon>(m_commonModule->getModule()))
    common->setBeepFileName(lineconf::applicationFolder() + QStringLiteral("/Greeting/beep.wav"));
  m_changed = false;
}

// ---- boxes and arrows ----------------------------------------------------------

VexaModule* frmScriptViewer::cmVexaModule(int index) const {
  if (index < 0 || index >= static_cast<int>(m_boxes.size())) return nullptr;
  return m_boxes[index].data();
}

VexaDirection* frmScriptViewer::VexaDirection1(int index) const {
  if (index < 0 || index >= static_cast<int>(m_arrows.size())) return nullptr;
  return m_arrows[index].data();
}

template <typename Slots>
static int firstFreeIndex(const Slots& entries) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].isNull()) return static_cast<int>(i);
  return static_cast<int>(entries.size());
}

template <typename Slots>
static void dropTrailingFreeSlots(Slots& entries) {
  while (!entries.empty() && entries.back().isNull()) entries.pop_back();
}

int frmScriptViewer::FreeModuleIndex() const { return firstFreeIndex(m_boxes); }
int frmScriptViewer::FreeArrowIndex() const { return firstFreeIndex(m_arrows); }

VexaModule* frmScriptViewer::loadModule(int index) {
  auto* box = new VexaModule(m_surface);
  box->setProperty("Index", index);
  // The surface's cross (a tool is chosen) is not the box's pointer.
  box->setCursor(Qt::ArrowCursor);
  box->installEventFilter(this);
  descriptionOf(box)->installEventFilter(this);
  if (index >= static_cast<int>(m_boxes.size())) m_boxes.resize(index + 1);
  m_boxes[index] = box;
  connect(box, &VexaModule::ShowProperty, this, [this, index] { ShowModuleProperties(index); });
  connect(box, &VexaModule::Delete, this, [this, index] { RemoveModule(index); });
  connect(box, &VexaModule::Change, this, [this] { m_changed = true; });
  connect(box, &VexaModule::ModeChange, this,
          [this, index] { m_drawLine.RedefineModule(index, *this, 3); });
  connect(box, &VexaModule::MouseDown, this, [this, index](int button, int, float x, float y) {
    onBoxMouseDown(index, button, x, y);
  });
  connect(box, &VexaModule::MouseMove, this, [this, index](int button, int, float x, float y) {
    onBoxMouseMove(index, button, x, y);
  });
  connect(box, &VexaModule::MouseUp, this,
          [this, index](int button, int, float x, float y) { onBoxMouseUp(index, button, x, y); });
  box->show();
  return box;
}

// The box goes at once from the array; the widget itself is deleted once
// the event that asked for it (its own key or menu) has finished.
void frmScriptViewer::unloadModule(int index) {
  VexaModule* box = cmVexaModule(index);
  if (!box) return;
  box->hide();
  box->deleteLater();
  m_boxes[index] = nullptr;
  dropTrailingFreeSlots(m_boxes);
}

VexaDirection* frmScriptViewer::loadArrow(int index) {
  auto* arrow = new VexaDirection(m_surface);
  arrow->hide();
  arrow->lower();
  if (index >= static_cast<int>(m_arrows.size())) m_arrows.resize(index + 1);
  m_arrows[index] = arrow;
  return arrow;
}

void frmScriptViewer::unloadArrow(int index) {
  VexaDirection* arrow = VexaDirection1(index);
  if (index < 1 || !arrow) return;
  arrow->hide();
  arrow->deleteLater();
  m_arrows[index] = nullptr;
  dropTrailingFreeSlots(m_arrows);
}

// The number a new box's module is named with: its index, or the next number
// whose name no other module has.
QString frmScriptViewer::freeModuleNumber(int moduleType, int index) const {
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

int frmScriptViewer::AddModuleAt(int ModuleType, float X, float Y) {
  const int index = FreeModuleIndex();
  const QString number = freeModuleNumber(ModuleType, index);
  VexaModule* box = loadModule(index);
  m_drawLine.Add(index, *this);
  box->init(static_cast<VexaModuleType>(ModuleType), number);
  box->moveTwips(X, Y);
  box->show();
  return index;
}

void frmScriptViewer::RemoveModule(int Index) {
  VexaModule* box = cmVexaModule(Index);
  if (!box) return;
  const auto answer = DesignerServices::messages().show(
      this, QMessageBox::Question, frmAppMain::programTitle(),
      QStringLiteral("Do you want to delete module [ ") + box->Caption() + QStringLiteral(" ]"),
      QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  if (box->ModuleType() == mtConnected || box->ModuleType() == mtTerminate) return;
  const QString name = box->ModuleClass() ? box->ModuleClass()->ModuleName() : QString();
  for (int j = 0; j <= m_drawLine.UpperBound(); ++j) {
    if (m_drawLine.LineMatrix(Index, j) > 0) unloadArrow(m_drawLine.LineMatrix(Index, j));
    if (m_drawLine.LineMatrix(j, Index) > 0) unloadArrow(m_drawLine.LineMatrix(j, Index));
  }
  unloadModule(Index);
  m_drawLine.Delete(Index, *this);
  if (!name.isEmpty()) clearLinksTo(name);
  if (m_dragIndex == Index) m_dragIndex = -1;
  m_changed = true;
}

// Links that named a deleted module would lead the call nowhere.
void frmScriptViewer::clearLinksTo(const QString& moduleName) {
  for (const auto& box : m_boxes) {
    if (!box || !box->ModuleClass()) continue;
    clsModules& node = *box->ModuleClass();
    for (const QString& property : ModuleLinks::linkProperties(node.ModuleType()))
      if (ModuleLinks::names(ModuleLinks::value(node, property), moduleName))
        ModuleLinks::setValue(node, property, QString());
  }
}

void frmScriptViewer::DeleteModule() {
  const int index = activeModuleIndex();
  VexaModule* box = cmVexaModule(index);
  if (!box || box->ModuleType() == mtConnected || box->ModuleType() == mtTerminate) return;
  RemoveModule(index);
}

int frmScriptViewer::activeModuleIndex() const {
  for (QWidget* widget = focusWidget(); widget && widget != this; widget = widget->parentWidget())
    if (auto* box = qobject_cast<VexaModule*>(widget)) return box->property("Index").toInt();
  return -1;
}

// ---- mouse -----------------------------------------------------------------------

int frmScriptViewer::selectedModuleType() const {
  return m_main ? m_main->SelectedModuleType() : 0;
}

void frmScriptViewer::onSurfaceMouseMove() {
  m_surface->setCursor(selectedModuleType() < 2 ? Qt::ArrowCursor : Qt::CrossCursor);
}

void frmScriptViewer::onSurfaceMouseUp(int Button, float X, float Y) {
  if (Button == 2) {
    if (m_main) m_main->mnuScript()->popup(QCursor::pos());
    return;
  }
  if (selectedModuleType() < 2) return;
  AddModuleAt(selectedModuleType(), X, Y);
  m_changed = true;
}

void frmScriptViewer::onBoxMouseDown(int index, int Button, float X, float Y) {
  if (Button != 1) return;
  VexaModule* box = cmVexaModule(index);
  if (!box) return;
  m_dragIndex = index;
  m_grab = QPointF(X, Y);
  m_dragOutline->setGeometry(box->geometry());
}

void frmScriptViewer::onBoxMouseMove(int index, int Button, float X, float Y) {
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
void frmScriptViewer::onBoxMouseUp(int index, int Button, float X, float Y) {
  VexaModule* box = cmVexaModule(index);
  if (index != m_dragIndex || Button != 1 || !box) return;
  const QPoint inBox(TwipsWidget::toPixels(X), TwipsWidget::toPixels(Y));
  dropDraggedBox(box->Left() + X, box->Top() + Y, box->mapToGlobal(inBox));
}

// Only the visible surface, or a box or arrow on it, takes a drop: not the
// scroll bars, another window or anything outside this canvas.
bool frmScriptViewer::isOverSurface(const QPoint& globalPoint) const {
  const QWidget* under = QApplication::widgetAt(globalPoint);
  return under && (under == m_surface || m_surface->isAncestorOf(under));
}

void frmScriptViewer::dropDraggedBox(float X, float Y, const QPoint& globalPoint) {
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
  m_drawLine.RedefineModule(index, *this, 3);
  m_changed = true;
}

bool frmScriptViewer::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<VexaModule*>(watched);
  // A release on the box's own bare edge (no band, icon or label under it)
  // ends the drag started there and goes no further: the surface would take
  // it for a click that places a box or shows the script menu.
  if (box && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && box->property("Index").toInt() == m_dragIndex) {
      const QPointF at = mouse->position() * TwipsWidget::kTwipsPerPixel;
      dropDraggedBox(box->Left() + float(at.x()), box->Top() + float(at.y()),
                     mouse->globalPosition().toPoint());
    }
    return true;
  }
  // The focus may also enter and leave a box through its description.
  if (!box && watched->objectName() == QLatin1String("txtDescription"))
    box = qobject_cast<VexaModule*>(watched->parent());
  if (box && event->type() == QEvent::FocusIn && m_main) m_main->setStatusCaption(box->Caption());
  if (box && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    QWidget* focused = QApplication::focusWidget();
    if (focused != box && !box->isAncestorOf(focused)) box->setBorderStyle(0);
  }
  return QWidget::eventFilter(watched, event);
}

// ---- scrolling -------------------------------------------------------------------

void frmScriptViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isMinimized() || (m_main && m_main->isMinimized())) return;
  layoutScrollBars();
}

void frmScriptViewer::layoutScrollBars() {
  const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  m_vertical->setGeometry(width() - thickness, 0, thickness, std::max(0, height() - thickness));
  m_horizontal->setGeometry(0, height() - thickness, std::max(0, width() - thickness), thickness);
  m_vertical->raise();
  m_horizontal->raise();
  // The window's outer size: its MDI frame when it has one.
  const QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  const QSize outer = frame ? frame->size() : size();
  const float outerWidth = outer.width() * TwipsWidget::kTwipsPerPixel;
  const float outerHeight = outer.height() * TwipsWidget::kTwipsPerPixel;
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

void frmScriptViewer::scrollSurface() {
  m_surface->move(-TwipsWidget::toPixels(m_horizontal->value() * kTwipsPerScrollStep),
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
  if (isEditing()) {
    bringDialogForward();
    return false;
  }
  if (!m_changed) return true;
  const auto answer = DesignerServices::messages().show(
      this, QMessageBox::Question, frmAppMain::programTitle(),
      QStringLiteral("Do you want to save changes you made to ") + windowTitle(),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  return answer == QMessageBox::No || (answer == QMessageBox::Yes && SaveScript(false));
}

void frmScriptViewer::closeAsAgreed() {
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
  CommonDialog localDialog;
  CommonDialog& dialog = m_main ? *m_main->dlgCommonDialog() : localDialog;
  dialog.DialogTitle = QStringLiteral("Save");
  dialog.CancelError = false;
  dialog.Flags = 18;
  dialog.FileName = windowTitle() + clsGeneral::VexaScriptExt();
  dialog.Filter = scriptFilter();
  dialog.ShowSave(this);
  fileName = dialog.FileName;
  return !fileName.isEmpty();
}

// The boxes in index order, then the common module. Each box's text,
// place and display mode go into its module first.
std::unique_ptr<colIVRS> frmScriptViewer::collectScript() {
  auto script = std::make_unique<colIVRS>();
  for (const auto& box : m_boxes) {
    if (!box || !box->ModuleClass()) continue;
    if (const auto module = box->ModuleClass()->getModule()) {
      module->setDescription(box->Text());
      module->setLeft(qRound(box->Left()));
      module->setTop(qRound(box->Top()));
      module->setCompact(box->Compact());
    }
    script->AddModule(box->ModuleClass());
  }
  script->AddModule(m_commonModule);
  return script;
}

bool frmScriptViewer::SaveScript(bool ablnSaveAs) {
  QString target = m_fileName;
  if ((target.isEmpty() || ablnSaveAs) && !chooseSaveName(target)) return false;
  const QString ext = clsGeneral::VexaScriptExt();
  if (!target.endsWith(ext, Qt::CaseSensitive)) target += ext;
  std::unique_ptr<colIVRS> script;
  try {
    script = collectScript();
  } catch (const FlowcoreError& error) {
    showCritical(ScriptError::title(), ScriptError(target, 0, error.message()).text());
    return false;
  }
  ClsScript writer;
  if (!writer.SaveScript(target, *script)) {
    showCritical(ScriptError::title(), writer.lastError().text());
    return false;
  }
  m_fileName = target;
  setWindowTitle(target.left(target.size() - ext.size()));
  m_changed = false;
  return true;
}

void frmScriptViewer::OpenScript(const QString& astrFileName) {
  m_surface->setUpdatesEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (lineconf::clsGeneral::IsFileExists(astrFileName)) {
    ClsScript reader;
    const auto script = reader.ReadScript(lineconf::PathResolver::resolve(astrFileName));
    if (!script) {
      showCritical(ScriptError::title(), reader.lastError().text());
    } else {
      loadScript(*script);
      m_fileName = astrFileName;
      setWindowTitle(astrFileName);
    }
  }
  m_changed = false;
  QApplication::restoreOverrideCursor();
  m_surface->setUpdatesEnabled(true);
}

// Everything but the start and end boxes goes; those two stay for the file's
// start and end modules to take over.
void frmScriptViewer::clearScript() {
  for (int i = arrowUpperBound(); i >= 1; --i) unloadArrow(i);
  for (int i = moduleUpperBound(); i >= 2; --i) unloadModule(i);
  m_drawLine.Add(0, *this);
  m_drawLine.Add(1, *this);
}

void frmScriptViewer::loadScript(const colIVRS& script) {
  clearScript();
  QHash<QString, int> boxIndex;
  std::vector<std::pair<Node, int>> placed;
  for (const Node& node : script) placeBox(node, boxIndex, placed);
  for (const auto& [node, index] : placed) {
    const QStringList links = ModuleLinks::linkProperties(node->ModuleType());
    for (const QString& property : links)
      LinkModules(boxIndex, ModuleLinks::linkValue(node->ModuleName()),
                  ModuleLinks::value(*node, property));
    if (!links.isEmpty()) m_drawLine.RedefineModule(index, *this, 1);
  }
}

void frmScriptViewer::placeBox(const Node& node, QHash<QString, int>& boxIndex,
                               std::vector<std::pair<Node, int>>& placed) {
  node->setModuleName(bare(node->ModuleName()));
  const int kind = node->ModuleType();
  if (kind == mtCommon) {
    m_commonModule = node;
    return;
  }
  const int index = kind == mtConnected ? 0 : kind == mtTerminate ? 1 : FreeModuleIndex();
  VexaModule* box = index < 2 ? cmVexaModule(index) : loadModule(index);
  m_drawLine.Add(index, *this);
  boxIndex.insert(boxKey(node->ModuleName()), index);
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
  placed.emplace_back(node, index);
}

void frmScriptViewer::LinkModules(const QHash<QString, int>& boxIndex, const QString& fromKey,
                                  const QString& toKey) {
  if (fromKey.isEmpty() || toKey.isEmpty()) return;
  const int from = boxIndex.value(fromKey.toCaseFolded(), -1);
  const int to = boxIndex.value(toKey.toCaseFolded(), -1);
  if (from < 0 || to < 0) return;
  // Two links of one module to the same box share one arrow.
  if (m_drawLine.LineMatrix(from, to) > 0) return;
  const int arrow = FreeArrowIndex();
  m_drawLine.setLineMatrix(from, to, qint16(arrow));
  loadArrow(arrow);
}

void frmScriptViewer::RunScript() {
  if (m_fileName.isEmpty() || m_changed) {
    const auto answer = DesignerServices::messages().show(
        this, QMessageBox::Information, frmAppMain::programTitle(),
        QStringLiteral("You must save the script before run.\nDo you want to save it Now?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes || !SaveScript(false)) return;
  }
  // The console runs in the application folder: a path relative to where
  // the designer was started would name nothing there.
  const QString folder = lineconf::applicationFolder();
  DesignerServices::programs().startDetached(folder + QStringLiteral("/linedeck"),
                                             {QFileInfo(m_fileName).absoluteFilePath()}, folder);
}

// ---- dialogs ---------------------------------------------------------------------

void frmScriptViewer::ShowProperty() {
  const int index = activeModuleIndex();
  if (index >= 0) ShowModuleProperties(index);
}

void frmScriptViewer::ShowPropertyDialog() { ShowProperty(); }

void frmScriptViewer::ShowModuleProperties(int Index) {
  VexaModule* box = cmVexaModule(Index);
  if (!box || !box->ModuleClass() || isEditing()) return;
  setEnabled(false);
  m_linkSnapshot.assign(m_drawLine.UpperBound() + 1, 0);
  for (int j = 0; j <= m_drawLine.UpperBound(); ++j)
    m_linkSnapshot[j] = m_drawLine.LineMatrix(Index, j);
  m_previousName = box->ModuleClass()->ModuleName();
  const int kind = box->ModuleType();
  QWidget* owner = m_main ? static_cast<QWidget*>(m_main) : this;
  ModuleDialog* dialog = ModuleDialogRegistry::instance().createModuleDialog(kind, owner);
  if (!dialog) {
    setEnabled(true);
    return;
  }
  m_openDialog = dialog;
  connect(dialog, &ModuleDialog::CompleteEdit, this, [this, kind](qint16 index, bool modified) {
    onModuleEditCompleted(kind, index, modified);
  });
  if (kind == mtOpenScript)
    dialog->Popup(box->ModuleClass(), m_commonModule, this, qint16(Index));
  else
    dialog->Popup(box->ModuleClass(), &m_drawLine, this, qint16(Index));
}

void frmScriptViewer::onModuleEditCompleted(int moduleType, int Index, bool Modified) {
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
  VexaModule* box = cmVexaModule(Index);
  if (Modified && box && box->ModuleClass()) {
    const QString name = box->ModuleClass()->ModuleName();
    box->setCaption(name);
    for (qint16 arrow : m_linkSnapshot)
      if (arrow > 0) unloadArrow(arrow);
    const int last = std::min(int(m_linkSnapshot.size()) - 1, m_drawLine.UpperBound());
    for (int j = 0; j <= last; ++j) {
      if (m_drawLine.LineMatrix(Index, j) <= 0) continue;
      const int arrow = FreeArrowIndex();
      loadArrow(arrow);
      m_drawLine.setLineMatrix(Index, j, qint16(arrow));
    }
    m_drawLine.RedefineModule(Index, *this, 1, name != m_previousName ? m_previousName : QString());
  }
  m_previousName.clear();
  if (Modified) m_changed = true;
  if (box) box->setFocus();
}

void frmScriptViewer::onOtherEditCompleted(bool Modified) {
  m_openDialog = nullptr;
  setEnabled(true);
  if (Modified) m_changed = true;
}

void frmScriptViewer::showScriptDialog(int which) {
  if (isEditing()) return;
  setEnabled(false);
  QWidget* owner = m_main ? static_cast<QWidget*>(m_main) : this;
  ScriptDialog* dialog = ModuleDialogRegistry::instance().createScriptDialog(
      static_cast<ModuleDialogRegistry::ScriptWide>(which), owner);
  if (!dialog) {
    setEnabled(true);
    return;
  }
  m_openDialog = dialog;
  connect(dialog, &ScriptDialog::CompleteEdit, this,
          [this](bool modified) { onOtherEditCompleted(modified); });
  dialog->Popup(m_commonModule);
}

void frmScriptViewer::mnuWaveFiles_Click() {
  showScriptDialog(int(ModuleDialogRegistry::ScriptWide::WaveFiles));
}

void frmScriptViewer::mnuProperty_Click() {
  showScriptDialog(int(ModuleDialogRegistry::ScriptWide::LinkedScripts));
}

void frmScriptViewer::bindPopupItems(QAction* waveFiles, QAction* property) {
  unbindPopupItems();
  m_popupConnections << connect(waveFiles, &QAction::triggered, this,
                                &frmScriptViewer::mnuWaveFiles_Click)
                     << connect(property, &QAction::triggered, this,
                                &frmScriptViewer::mnuProperty_Click);
}

void frmScriptViewer::unbindPopupItems() {
  for (const auto& connection : m_popupConnections) disconnect(connection);
  m_popupConnections.clear();
}
