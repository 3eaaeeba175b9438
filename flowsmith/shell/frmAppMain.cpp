/*
 * Builds the designer's main window and routes its commands to the script canvases. The
 * constructor runs in a fixed order: the shared commands first, then the menus, which also create
 * the MDI area, then the toolbar and toolbox laid out around that area, then the status bar. Last,
 * it links area activation to the canvas popup menu. Commands reach the active canvas through
 * idleActiveCanvas, which refuses while that canvas has a dialog open. A toolbox click stores a
 * module kind in m_selectedModuleType, which canvases read through the host interface. Window
 * place, size and View choices are read in OpenWith and written on an agreed close, stored as
 * twips in an INI store.
 */
#include "frmAppMain.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "CommonDialog.h"
#include "DesignerServices.h"
#include "HelpViewer.h"
#include "ModuleDialogRegistry.h"
#include "flowblocks/TwipsWidget.h"
#include "flowblocks/frmImage.h"
#include "flowcore/modules/ModuleKinds.h"
#include "frmScriptViewer.h"
#include "frmSplash.h"
#include "lineconf/ApplicationFolder.h"
#include "lineconf/clsGeneral.h"

namespace {

// Defaults in twips for a missing or unreadable stored place and size; loadWindowSettings turns
// them into pixels with TwipsWidget::toPixels.
constexpr float kDefaultPlace = 1000;
constexpr float kDefaultSize = 6500;
// A toolbox picture is 70×35 when released and 88×44 when pressed; setPicture halves it for the
// icon with rounding, so 70×35 gives 35×18.
const QSize kReleasedPicture(70, 35);
const QSize kPressedPicture(88, 44);

// Each call opens a fresh handle on the same user-scope INI file, named by the program title for
// both organisation and application, so load and save share one store.
QSettings windowSettings() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, frmAppMain::programTitle(),
                   frmAppMain::programTitle());
}

// A stored number, or the default when it is missing or not a number.
float readNumber(QSettings& settings, const char* key, float fallback) {
  bool ok = false;
  // The value is read as text and then parsed, so the strings that saveWindowSettings writes parse
  // back; a missing key gives an empty string, ok stays false, and the fallback is returned.
  const float value = settings.value(QLatin1String(key)).toString().toFloat(&ok);
  return ok ? value : fallback;
}

// "True" or "False" in any letter case; anything else gives the default.
bool readFlag(QSettings& settings, const char* key, bool fallback) {
  // Surrounding spaces are trimmed first, so " true " still counts as true.
  const QString text = settings.value(QLatin1String(key)).toString().trimmed();
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  return fallback;
}

// Written in the same spelling that readFlag accepts, so a saved choice reads back unchanged.
QString flagText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Draws the pointer tool's arrow on a transparent 72×36 picture, so the pointer needs no image
// file.
QPixmap pointerPicture() {
  QPixmap picture(72, 36);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::white);
  painter.setPen(QPen(Qt::black, 2));
  const QPolygonF arrow({{30, 4}, {30, 30}, {36, 24}, {41, 33}, {45, 31}, {40, 22}, {48, 22}});
  painter.drawPolygon(arrow);
  return picture;
}

// The size goes into the dynamic properties PictureWidth and PictureHeight as well as the icon
// size, so a pressed button shows a larger icon than a released one.
void setPicture(QToolButton* button, bool pressed) {
  const QSize picture = pressed ? kPressedPicture : kReleasedPicture;
  button->setProperty("PictureWidth", picture.width());
  button->setProperty("PictureHeight", picture.height());
  button->setIconSize(picture / 2);
}

}  // namespace

namespace {

// The toolbox, top to bottom: the kind each button places and its tooltip.
struct ToolboxTool {
  int kind;
  QString tip;
};

// The pointer, then the kinds whose description places them on the toolbox,
// in their places.
const std::vector<ToolboxTool>& toolboxTools() {
  // Built once, on the first call, as a function-local static; kinds whose toolboxPosition is zero
  // or less get no button.
  static const std::vector<ToolboxTool> tools = [] {
    std::vector<const flowcore::ModuleKind*> placed;
    for (const flowcore::ModuleKind& kind : flowcore::ModuleKinds::all())
      if (kind.toolboxPosition > 0) placed.push_back(&kind);
    std::sort(placed.begin(), placed.end(),
              [](const auto* a, const auto* b) { return a->toolboxPosition < b->toolboxPosition; });
    // The pointer always comes first, ahead of every placed kind, with kPointerTool as its kind.
    std::vector<ToolboxTool> list{{frmAppMain::kPointerTool, QStringLiteral("Select")}};
    for (const flowcore::ModuleKind* kind : placed)
      list.push_back({kind->type, QString(kind->toolboxTip)});
    return list;
  }();
  return tools;
}

}  // namespace

// Only the kinds, in the same top-to-bottom order as toolboxTools, computed once on the first
// call.
const QList<int>& frmAppMain::toolboxKinds() {
  static const QList<int> kinds = [] {
    QList<int> list;
    for (const ToolboxTool& tool : toolboxTools()) list << tool.kind;
    return list;
  }();
  return kinds;
}

// The build order matters: buildMenus reads the command pointers that createCommands fills, and
// buildSideBars lays out the m_mdiArea that buildMenus creates.
frmAppMain::frmAppMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmAppMain"));
  setWindowTitle(programTitle());
  setWindowIcon(programIcon());
  m_commonDialog = new CommonDialog(this);
  createCommands();
  buildMenus();
  buildSideBars();
  buildStatusBar();
  // Connected only after buildMenus has created the area; activation then keeps the popup items
  // bound to the active canvas.
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &frmAppMain::onSubWindowActivated);
}

frmAppMain::~frmAppMain() {
  // The area emits activations while its windows go; this object's members
  // are gone by then.
  disconnect(m_mdiArea, nullptr, this, nullptr);
}

// ---- building --------------------------------------------------------------------

QAction* frmAppMain::addCommand(const char* name, const QString& caption,
                                const QKeySequence& shortcut) {
  // Each action is parented to the window and is deleted with it; the menus and the toolbar add
  // the same action object, so they share its state.
  auto* command = new QAction(caption, this);
  command->setObjectName(QLatin1String(name));
  command->setShortcut(shortcut);
  return command;
}

// Must run before buildMenus and buildToolbar, which both read these pointers from m_commands.
void frmAppMain::createCommands() {
  Commands& c = m_commands;
  c.fileNew =
      addCommand("mnuFileNew", QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N")));
  // The lambda drops the canvas pointer that NewScript returns.
  connect(c.fileNew, &QAction::triggered, this, [this] { NewScript(); });
  c.fileOpen =
      addCommand("mnuFileOpen", QStringLiteral("&Open..."), QKeySequence(QStringLiteral("Ctrl+O")));
  connect(c.fileOpen, &QAction::triggered, this, &frmAppMain::fileOpen);
  c.fileClose = addCommand("mnuFileClose", QStringLiteral("&Close"));
  connect(c.fileClose, &QAction::triggered, this, &frmAppMain::fileClose);
  c.fileSave =
      addCommand("mnuFileSave", QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")));
  connect(c.fileSave, &QAction::triggered, this, [this] { fileSave(false); });
  c.fileSaveAs = addCommand("mnuFileSaveAs", QStringLiteral("Save &As..."));
  connect(c.fileSaveAs, &QAction::triggered, this, [this] { fileSave(true); });
  c.fileProperties = addCommand("mnuFileProperties", QStringLiteral("Propert&ies"));
  c.fileExit = addCommand("mnuFileExit", QStringLiteral("E&xit"));
  // Exit goes through QWidget::close, so closeEvent asks every canvas before anything closes.
  connect(c.fileExit, &QAction::triggered, this, &QWidget::close);
  c.editProperty = addCommand("mnuEditProperty", QStringLiteral("&Property"));
  connect(c.editProperty, &QAction::triggered, this, &frmAppMain::editProperty);
  c.editDelete = addCommand("mnuEditDelete", QStringLiteral("&Delete"));
  connect(c.editDelete, &QAction::triggered, this, &frmAppMain::editDelete);
  // On the toolbar only.
  c.runScript = addCommand("cmdRunScript", QStringLiteral("Run Script"));
  connect(c.runScript, &QAction::triggered, this, &frmAppMain::runScript);
}

// Both the menu and its menu action carry the name, so a lookup by object name finds either one.
QMenu* frmAppMain::addMenu(const char* name, const QString& caption) {
  QMenu* menu = menuBar()->addMenu(caption);
  menu->setObjectName(QLatin1String(name));
  menu->menuAction()->setObjectName(QLatin1String(name));
  return menu;
}

QAction* frmAppMain::addItem(QMenu* menu, const char* name, const QString& caption,
                             const QKeySequence& shortcut) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QLatin1String(name));
  item->setShortcut(shortcut);
  return item;
}

void frmAppMain::buildMenus() {
  buildFileAndEditMenus();

  QMenu* view = addMenu("mnuView", QStringLiteral("&View"));
  m_viewToolbar = addItem(view, "mnuViewToolbar", QStringLiteral("&Toolbar"));
  m_viewToolbox = addItem(view, "mnuViewToolBox", QStringLiteral("Tool&box"));
  m_viewStatusBar = addItem(view, "mnuViewStatusBar", QStringLiteral("&Status Bar"));
  // All three items start checked to match the visible bars; loadWindowSettings later sets them
  // from the store.
  for (QAction* item : {m_viewToolbar, m_viewToolbox, m_viewStatusBar}) {
    item->setCheckable(true);
    item->setChecked(true);
  }

  m_windowMenu = addMenu("mnuWindow", QStringLiteral("&Window"));
  connect(addItem(m_windowMenu, "mnuWindowNewWindow", QStringLiteral("&New Window")),
          &QAction::triggered, this, [this] { NewScript(); });
  m_windowMenu->addSeparator()->setObjectName(QStringLiteral("mnuWindowBar0"));
  QAction* cascade = addItem(m_windowMenu, "mnuWindowCascade", QStringLiteral("&Cascade"));
  QAction* horizontal =
      addItem(m_windowMenu, "mnuWindowTileHorizontal", QStringLiteral("Tile &Horizontal"));
  QAction* vertical =
      addItem(m_windowMenu, "mnuWindowTileVertical", QStringLiteral("Tile &Vertical"));
  connect(addItem(m_windowMenu, "mnuWindowArrangeIcons", QStringLiteral("&Arrange Icons")),
          &QAction::triggered, this, &frmAppMain::arrangeIcons);
  // The list of open windows is rebuilt each time the menu is about to show, so it always matches
  // the area's current windows.
  connect(m_windowMenu, &QMenu::aboutToShow, this, &frmAppMain::fillWindowMenu);

  buildHelpMenu();

  // Not in the menu bar: the canvas shows it as its right-button menu.
  m_scriptMenu = new QMenu(QStringLiteral("ScriptView"), this);
  m_scriptMenu->setObjectName(QStringLiteral("mnuScript"));
  m_waveFilesItem = addItem(m_scriptMenu, "mnuWaveFiles", QStringLiteral("&Wave Files"));
  m_propertyItem = addItem(m_scriptMenu, "mnuProperty", QStringLiteral("&Property"));

  // Created here rather than in buildSideBars because the window items below connect to it;
  // buildSideBars then moves it into the central layout.
  m_mdiArea = new QMdiArea(this);
  m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
  // Cascade uses the area's own slot, while both tile items go through tile().
  connect(cascade, &QAction::triggered, m_mdiArea, &QMdiArea::cascadeSubWindows);
  connect(horizontal, &QAction::triggered, this, [this] { tile(Qt::Horizontal); });
  connect(vertical, &QAction::triggered, this, [this] { tile(Qt::Vertical); });
}

void frmAppMain::buildFileAndEditMenus() {
  const Commands& c = m_commands;
  QMenu* file = addMenu("mnuFile", QStringLiteral("&File"));
  file->addActions({c.fileNew, c.fileOpen, c.fileClose});
  file->addSeparator()->setObjectName(QStringLiteral("mnuFileBar0"));
  file->addActions({c.fileSave, c.fileSaveAs});
  file->addSeparator()->setObjectName(QStringLiteral("mnuFileBar1"));
  file->addAction(c.fileProperties);
  file->addSeparator()->setObjectName(QStringLiteral("mnuFileBar2"));
  file->addAction(c.fileExit);

  QMenu* edit = addMenu("mnuEdit", QStringLiteral("&Edit"));
  edit->addAction(c.editProperty);
  edit->addSeparator()->setObjectName(QStringLiteral("mnusap"));
  edit->addAction(c.editDelete);
}

void frmAppMain::buildHelpMenu() {
  QMenu* help = addMenu("mnuHelp", QStringLiteral("&Help"));
  // Contents and Search both open the same help page.
  connect(addItem(help, "mnuHelpContents", QStringLiteral("&Contents")), &QAction::triggered, this,
          &frmAppMain::showHelp);
  connect(addItem(help, "mnuHelpSearchForHelpOn", QStringLiteral("&Search For Help On...")),
          &QAction::triggered, this, &frmAppMain::showHelp);
  help->addSeparator()->setObjectName(QStringLiteral("mnuHelpBar0"));
  connect(addItem(help, "mnuHelpAbout", QStringLiteral("&About ")), &QAction::triggered, this,
          &frmAppMain::showAbout);
  // F1 in the main window or a canvas opens the help page.
  auto* helpKey = new QShortcut(QKeySequence::HelpContents, this, this, &frmAppMain::showHelp);
  helpKey->setObjectName(QStringLiteral("helpKey"));
}

// The toolbar runs across the top, and under it the toolbox sits left of the MDI area, which takes
// all the spare room through stretch factor 1.
void frmAppMain::buildSideBars() {
  buildToolbar();
  buildToolbox();
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(m_toolbarBar);
  auto* row = new QHBoxLayout;
  row->addWidget(m_toolboxBar);
  row->addWidget(m_mdiArea, 1);
  outer->addLayout(row, 1);
  setCentralWidget(central);

  // Unchecking a View item hides its bar; loadWindowSettings also sets visibility directly.
  connect(m_viewToolbar, &QAction::toggled, m_toolbarBar, &QWidget::setVisible);
  connect(m_viewToolbox, &QAction::toggled, m_toolboxBar, &QWidget::setVisible);
}

// Each toolbar button shows one of the shared commands: its picture and
// tooltip are the command's, kept out of the menus.
void frmAppMain::buildToolbar() {
  struct ToolbarButton {
    QAction* command;
    QStyle::StandardPixmap picture;
    const char* tip;
  };
  const Commands& c = m_commands;
  const ToolbarButton buttons[] = {
      {c.fileNew, QStyle::SP_FileIcon, "Add New Script"},
      {c.fileOpen, QStyle::SP_DialogOpenButton, "Open Existing Script"},
      {c.fileSave, QStyle::SP_DialogSaveButton, "Save Changes"},
      {c.editDelete, QStyle::SP_TrashIcon, "Delete"},
      {c.editProperty, QStyle::SP_FileDialogDetailedView, "Show Property"},
      {c.runScript, QStyle::SP_MediaPlay, "Run Script"},
      {c.fileExit, QStyle::SP_DialogCloseButton, "Exit"},
  };
  m_toolbarBar = new QWidget(this);
  m_toolbarBar->setObjectName(QStringLiteral("XPSideMenu2"));
  auto* toolbarLayout = new QHBoxLayout(m_toolbarBar);
  toolbarLayout->setContentsMargins(4, 2, 4, 2);
  // The buttons are 600 twips square in pixels, with the icon 12 pixels smaller than the button.
  const int mainSize = TwipsWidget::toPixels(600);
  int index = 0;
  for (const ToolbarButton& entry : buttons) {
    // The icon and tooltip are set on the shared action; setIconVisibleInMenu(false) keeps the
    // icon out of the menus that show the same action.
    entry.command->setIcon(style()->standardIcon(entry.picture));
    entry.command->setIconVisibleInMenu(false);
    entry.command->setToolTip(QLatin1String(entry.tip));
    auto* button = new QToolButton(m_toolbarBar);
    button->setObjectName(QStringLiteral("cmdMain"));
    // Index counts the buttons left to right from 0, in the order of the buttons table.
    button->setProperty("Index", index++);
    // With the action as the default action, the button triggers the action and follows its
    // enabled state.
    button->setDefaultAction(entry.command);
    button->setIconSize(QSize(mainSize - 12, mainSize - 12));
    button->setFixedSize(mainSize, mainSize);
    button->setAutoRaise(true);
    toolbarLayout->addWidget(button);
  }
  toolbarLayout->addStretch();
}

// A window lower than the column of buttons keeps its stored size: the
// column then scrolls, each button whole, instead of being squeezed into
// overlapping slivers.
void frmAppMain::buildToolbox() {
  auto* toolbox = new QScrollArea(this);
  toolbox->setObjectName(QStringLiteral("XPSideMenu1"));
  toolbox->setFrameShape(QFrame::NoFrame);
  toolbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  toolbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A fixed width with an ignored vertical policy lets the layout make the scroll area shorter
  // than its column, and the column then scrolls.
  toolbox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  auto* column = new QWidget(toolbox);
  column->setObjectName(QStringLiteral("toolboxColumn"));
  auto* toolboxLayout = new QVBoxLayout(column);
  toolboxLayout->setContentsMargins(2, 4, 2, 4);
  // The gap between buttons is 45 twips, the 540-twip pitch less the 495-twip button height.
  toolboxLayout->setSpacing(TwipsWidget::toPixels(540 - 495));
  for (const ToolboxTool& tool : toolboxTools()) {
    const int kind = tool.kind;
    auto* button = new QToolButton(column);
    button->setObjectName(QStringLiteral("cmdModule"));
    // Index holds the module kind, not the button's position; cmdModule_Click matches buttons by
    // this value.
    button->setProperty("Index", kind);
    button->setToolTip(tool.tip);
    // The buttons are checkable but belong to no group, so cmdModule_Click clears the others
    // itself.
    button->setCheckable(true);
    button->setIcon(kind == kPointerTool ? QIcon(pointerPicture())
                                         : QIcon(frmImage::image(frmImage::iconNameForKind(kind))));
    button->setFixedSize(TwipsWidget::toPixels(1005), TwipsWidget::toPixels(495));
    setPicture(button, false);
    // The kind is captured by value, so each button reports its own kind.
    connect(button, &QToolButton::clicked, this, [this, kind] { cmdModule_Click(kind); });
    toolboxLayout->addWidget(button);
    m_moduleButtons << button;
  }
  toolboxLayout->addStretch();
  toolbox->setWidget(column);
  toolbox->setWidgetResizable(true);
  // Room for the scroll bar beside the buttons, so that it never covers them.
  toolbox->setFixedWidth(column->sizeHint().width() +
                         toolbox->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  m_toolboxBar = toolbox;
}

// Three panels: the first stretches and holds the box caption, and the two permanent panels on the
// right show the date and the time.
void frmAppMain::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("sbStatusBar"));
  for (int i = 0; i < 3; ++i) {
    m_statusPanels[i] = new QLabel(bar);
    m_statusPanels[i]->setObjectName(QStringLiteral("sbStatusBarPanel%1").arg(i + 1));
    m_statusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }
  bar->addWidget(m_statusPanels[0], 1);
  bar->addPermanentWidget(m_statusPanels[1]);
  bar->addPermanentWidget(m_statusPanels[2]);
  connect(m_viewStatusBar, &QAction::toggled, bar, &QWidget::setVisible);
  auto* clock = new QTimer(this);
  connect(clock, &QTimer::timeout, this, &frmAppMain::updateDateAndTime);
  // The timer fires every second; the direct call fills the panels before the first tick.
  clock->start(1000);
  updateDateAndTime();
}

void frmAppMain::updateDateAndTime() {
  const QDateTime now = QDateTime::currentDateTime();
  // Uses the default locale's short formats for both the date and the time.
  m_statusPanels[1]->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
  m_statusPanels[2]->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}

void frmAppMain::setStatusCaption(const QString& caption) { m_statusPanels[0]->setText(caption); }

ModuleDialog* frmAppMain::createModuleDialog(int moduleType) {
  // The main window is passed as parent, so the dialogs stay above every canvas.
  return ModuleDialogRegistry::instance().createModuleDialog(moduleType, this);
}

ScriptDialog* frmAppMain::createScriptDialog(ScriptWideDialog which) {
  return ModuleDialogRegistry::instance().createScriptDialog(which, this);
}

// ---- settings --------------------------------------------------------------------

void frmAppMain::loadWindowSettings() {
  // Values are read from the Settings group in twips: left and top default to 1000 and width and
  // height to 6500 when missing or unreadable.
  QSettings settings = windowSettings();
  settings.beginGroup(QStringLiteral("Settings"));
  const float left = readNumber(settings, "MainLeft", kDefaultPlace);
  const float top = readNumber(settings, "MainTop", kDefaultPlace);
  const float width = readNumber(settings, "MainWidth", kDefaultSize);
  const float height = readNumber(settings, "MainHeight", kDefaultSize);
  move(TwipsWidget::toPixels(left), TwipsWidget::toPixels(top));
  resize(TwipsWidget::toPixels(width), TwipsWidget::toPixels(height));
  m_viewToolbar->setChecked(readFlag(settings, "ShowToolBar", true));
  m_viewStatusBar->setChecked(readFlag(settings, "ShowStatusBar", true));
  m_viewToolbox->setChecked(readFlag(settings, "ShowToolBox", true));
  // Visibility is also set directly, because setChecked emits toggled only when the state changes.
  m_toolboxBar->setVisible(m_viewToolbox->isChecked());
  statusBar()->setVisible(m_viewStatusBar->isChecked());
  m_toolbarBar->setVisible(m_viewToolbar->isChecked());
}

void frmAppMain::saveWindowSettings() {
  QSettings settings = windowSettings();
  settings.beginGroup(QStringLiteral("Settings"));
  // While minimized the geometry is left unsaved, so the store keeps the last normal place and
  // size.
  if (!isMinimized()) {
    const auto twips = [](int pixels) {
      // Converts pixels to twips and writes the result as text; readNumber parses it back on the
      // next start.
      return QString::number(float(pixels) * TwipsWidget::kTwipsPerPixel);
    };
    settings.setValue(QStringLiteral("MainLeft"), twips(x()));
    settings.setValue(QStringLiteral("MainTop"), twips(y()));
    settings.setValue(QStringLiteral("MainWidth"), twips(width()));
    settings.setValue(QStringLiteral("MainHeight"), twips(height()));
  }
  settings.setValue(QStringLiteral("ShowToolBar"), flagText(m_viewToolbar->isChecked()));
  settings.setValue(QStringLiteral("ShowStatusBar"), flagText(m_viewStatusBar->isChecked()));
  settings.setValue(QStringLiteral("ShowToolBox"), flagText(m_viewToolbox->isChecked()));
}

// ---- start and end ---------------------------------------------------------------

void frmAppMain::OpenWith(const QString& astrFileName) {
  m_pathToOpen = astrFileName;
  loadWindowSettings();
  // The pointer is chosen before the first canvas exists, so that canvas starts placing nothing.
  m_selectedModuleType = kPointerTool;
  frmScriptViewer* canvas = NewScript();
  // After addSubWindow, the canvas's parent is its MDI frame, which is what gets maximized.
  if (auto* window = qobject_cast<QMdiSubWindow*>(canvas->parentWidget())) window->showMaximized();
  // When the file does not exist, the empty default canvas stays as it is.
  if (lineconf::clsGeneral::IsFileExists(m_pathToOpen)) canvas->OpenScript(m_pathToOpen);
  // Shown last, so the window first appears at its restored place and size.
  show();
}

void frmAppMain::closeEvent(QCloseEvent* event) {
  // Exit is all or nothing: every canvas is asked (and may save, or cancel
  // the exit) before any of them closes.
  QList<QPointer<frmScriptViewer>> canvases;
  // QPointer reads null if a canvas is destroyed while another is being asked, so both loops skip
  // it.
  for (QMdiSubWindow* window : m_mdiArea->subWindowList())
    if (auto* canvas = qobject_cast<frmScriptViewer*>(window->widget())) canvases << canvas;
  for (const auto& canvas : canvases) {
    if (canvas && !canvas->QueryUnload()) {
      // Ignoring the event keeps everything open; a canvas already asked keeps whatever it saved.
      event->ignore();
      return;
    }
  }
  for (const auto& canvas : canvases)
    if (canvas) canvas->closeAsAgreed();
  // The settings are written only when the exit goes ahead.
  saveWindowSettings();
  if (m_helpViewer) m_helpViewer->close();
  event->accept();
}

frmScriptViewer* frmAppMain::NewScript() {
  // The counter only grows, so a title number is never reused: after two canvases were closed, the
  // next one is still numbered 3.
  ++m_newWindowCounter;
  auto* canvas = new frmScriptViewer(*this);
  canvas->setWindowTitle(QStringLiteral("IVR Script ") + QString::number(m_newWindowCounter));
  QMdiSubWindow* window = m_mdiArea->addSubWindow(canvas);
  // Closing the frame deletes it together with its canvas.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowIcon(programIcon());
  // The area sizes a new window only while it is on screen, and then from
  // the canvas's size hint; the first window is made before that. Its
  // normal size is what Restore returns to after it was maximized.
  window->resize(window->sizeHint());
  canvas->show();
  // Activating the window emits subWindowActivated, which binds the popup items to this canvas.
  m_mdiArea->setActiveSubWindow(window);
  return canvas;
}

// ---- toolbox and toolbar ---------------------------------------------------------

void frmAppMain::ResetModuleButtons() {
  // Every module button is unchecked and shown with the released picture.
  for (QToolButton* button : m_moduleButtons) {
    button->setChecked(false);
    setPicture(button, false);
  }
}

// index is a module kind, as stored in each button's Index property. Clicking the pointer gives 0,
// and every other button is released.
void frmAppMain::cmdModule_Click(int index) {
  ResetModuleButtons();
  m_selectedModuleType = index;
  for (QToolButton* button : m_moduleButtons) {
    if (button->property("Index").toInt() != index) continue;
    // A click on the button that is already checked first toggles it off; the reset and this line
    // check it again, so one button always stays chosen.
    button->setChecked(true);
    setPicture(button, true);
  }
}

// ---- commands --------------------------------------------------------------------

frmScriptViewer* frmAppMain::activeCanvas() const {
  QMdiSubWindow* window = m_mdiArea->currentSubWindow();
  // Null when there is no window or when the active window does not hold a canvas.
  return window ? qobject_cast<frmScriptViewer*>(window->widget()) : nullptr;
}

// The active canvas, unless one of its dialogs is open: that dialog then
// comes forward and the command does nothing.
frmScriptViewer* frmAppMain::idleActiveCanvas() const {
  frmScriptViewer* canvas = activeCanvas();
  if (canvas && canvas->isEditing()) {
    canvas->bringDialogForward();
    return nullptr;
  }
  return canvas;
}

void frmAppMain::fileOpen() {
  const QString ext = lineconf::clsGeneral::ScriptExtension();
  // The file dialog is shared with the canvases, which set other fields for saving, so every field
  // is set again here.
  m_commonDialog->DialogTitle = QStringLiteral("Open Quorvel IVR Script ");
  m_commonDialog->CancelError = false;
  m_commonDialog->Filter =
      QStringLiteral("Quorvel IVR Script (*.") + ext + QStringLiteral(") |*.") + ext;
  m_commonDialog->Flags = CommonDialog::kExplorer | CommonDialog::kFileMustExist |
                          CommonDialog::kShowHelp | CommonDialog::kHideReadOnly;
  // Cleared beforehand so that a cancel, which raises no error while CancelError is false, leaves
  // the name empty and nothing opens.
  m_commonDialog->FileName.clear();
  m_commonDialog->ShowOpen(this);
  if (m_commonDialog->FileName.isEmpty()) return;
  // Always opens in a new canvas, never in the active one.
  NewScript()->OpenScript(m_commonDialog->FileName);
}

void frmAppMain::fileClose() {
  // A non-null idle canvas means a current window exists; the close still passes through the
  // canvas's closeEvent and its save question.
  if (idleActiveCanvas()) m_mdiArea->currentSubWindow()->close();
}

void frmAppMain::fileSave(bool saveAs) {
  if (frmScriptViewer* canvas = idleActiveCanvas()) canvas->SaveScript(saveAs);
}

void frmAppMain::editProperty() {
  if (frmScriptViewer* canvas = idleActiveCanvas()) canvas->ShowProperty();
}

void frmAppMain::editDelete() {
  if (frmScriptViewer* canvas = idleActiveCanvas()) canvas->DeleteModule();
}

void frmAppMain::runScript() {
  if (frmScriptViewer* canvas = idleActiveCanvas()) canvas->RunScript();
}

void frmAppMain::showHelp() {
  // The page path is built from the application folder and must be an existing file before any
  // viewer is made.
  const QString page = lineconf::applicationFolder() + QStringLiteral("/help/qvc_d_designer.htm");
  if (!QFileInfo(page).isFile()) {
    // A maximized canvas adds its own caption to the window's title; the box
    // is titled with the program's alone.
    DesignerServices::messages().show(this, QMessageBox::Information, programTitle(),
                                      QStringLiteral("Unable to display Help Contents. There is "
                                                     "no Help associated with this project."),
                                      QMessageBox::Ok);
    return;
  }
  // The viewer is made on first use and reused afterwards; closeEvent closes it with the main
  // window.
  if (!m_helpViewer) m_helpViewer = new HelpViewer(this);
  m_helpViewer->showPage(page);
}

void frmAppMain::showAbout() {
  // The about box lives on the stack and is destroyed when ShowMe returns.
  frmSplash about(this);
  about.ShowMe(true);
}

// Horizontal: the windows one above the other, each the area's full width;
// vertical: side by side, each the area's full height.
void frmAppMain::tile(Qt::Orientation orientation) {
  QList<QMdiSubWindow*> windows;
  // Minimized windows keep their places and are left out of the tiling.
  for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
    if (!window->isMinimized()) windows << window;
  if (windows.isEmpty()) return;
  // The area's size is split between the remaining windows.
  const QSize area = m_mdiArea->viewport()->size();
  const int count = int(windows.size());
  for (int i = 0; i < count; ++i) {
    // Restored first, so a maximized window can take the new geometry.
    windows[i]->showNormal();
    if (orientation == Qt::Horizontal) {
      // Integer division makes the slices fill the area exactly: a height of 100 shared by 3
      // windows gives tops 0, 33 and 66 with heights 33, 33 and 34.
      const int top = i * area.height() / count;
      windows[i]->setGeometry(0, top, area.width(), (i + 1) * area.height() / count - top);
    } else {
      const int left = i * area.width() / count;
      windows[i]->setGeometry(left, 0, (i + 1) * area.width() / count - left, area.height());
    }
  }
}

// Minimized windows line up along the bottom of the area, left to right,
// a new row above when a row is full, and come above the other windows: a
// strip under a window could not be seen or clicked.
void frmAppMain::arrangeIcons() {
  const QSize area = m_mdiArea->viewport()->size();
  int left = 0;
  int bottom = area.height();
  int rowHeight = 0;
  for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
    if (!window->isMinimized()) continue;
    // A new row starts only when the row is not empty, so a window wider than the area still sits
    // alone at the left of a row.
    if (left > 0 && left + window->width() > area.width()) {
      left = 0;
      bottom -= rowHeight;
      rowHeight = 0;
    }
    // Each window's bottom meets the row's bottom; rowHeight keeps the tallest window in the row,
    // so the next row starts above all of them.
    window->move(left, bottom - window->height());
    window->raise();
    left += window->width();
    rowHeight = std::max(rowHeight, window->height());
  }
}

void frmAppMain::fillWindowMenu() {
  // Only the previous list entries and their separator are deleted, which removes them from the
  // menu; the fixed items above stay.
  qDeleteAll(m_windowListActions);
  m_windowListActions.clear();
  const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
  // The separator is added only when at least one window exists.
  if (!windows.isEmpty()) m_windowListActions << m_windowMenu->addSeparator();
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* window = windows[i];
    // "&1", "&2", … make the list numbers keyboard mnemonics; the title comes from the canvas when
    // the frame holds a widget.
    QAction* item = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
        window->widget() ? window->widget()->windowTitle() : window->windowTitle()));
    item->setCheckable(true);
    // The checked item marks the window that is current now.
    item->setChecked(window == m_mdiArea->currentSubWindow());
    connect(item, &QAction::triggered, this,
            [this, window] { m_mdiArea->setActiveSubWindow(window); });
    m_windowListActions << item;
  }
}

// The popup menu's items reach the active canvas only.
void frmAppMain::onSubWindowActivated(QMdiSubWindow* window) {
  // The previous canvas loses its connections first, so each popup item triggers only one canvas;
  // QPointer reads null if that canvas is gone.
  if (m_boundCanvas) m_boundCanvas->unbindPopupItems();
  m_boundCanvas = window ? qobject_cast<frmScriptViewer*>(window->widget()) : nullptr;
  if (m_boundCanvas) m_boundCanvas->bindPopupItems(m_waveFilesItem, m_propertyItem);
}
