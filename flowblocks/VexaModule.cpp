/*
 * Builds the module box: a band frame holding the icon, two toggle images, the name label and a
 * hidden focus marker, a description editor below it, and a right-click menu. watch registers each
 * constituent that reports the mouse, together with its twips offset. The event filter turns those
 * constituents' mouse events into the box's signals, with positions in the box's twips. init and
 * initClass bind a module node and lay the box out compact or full. ShowCompactMode and
 * ShowfullMode resize the box and swap which parts show, and emit ModeChange only when the mode
 * really changes.
 */
#include "VexaModule.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include "ModuleKindText.h"
#include "flowcore/FlowcoreError.h"
#include "flowcore/script/clsModules.h"
#include "frmImage.h"

namespace {

constexpr float kLogoWidth = 720;
constexpr float kLogoHeight = 360;
constexpr float kToggleWidth = 210;
constexpr float kDescriptionLeft = 10;
constexpr float kDescriptionTop = 360;
constexpr float kDescriptionHeight = 810;
constexpr float kFocusMarkerSize = 150;

const char* const kShowFullTip = "Click to View in Full Mode";
const char* const kShowCompactTip = "Click to View in Compact Mode";

// Places a child by its twips rectangle, rounding the edges to pixels.
void placeTwips(QWidget* widget, float left, float top, float width, float height) {
  // The size comes from the rounded far edges, as in TwipsWidget, so children placed side by side
  // in twips share a pixel edge.
  const int x = TwipsWidget::toPixels(left);
  const int y = TwipsWidget::toPixels(top);
  widget->setGeometry(x, y, TwipsWidget::toPixels(left + width) - x,
                      TwipsWidget::toPixels(top + height) - y);
}

// The program's interface font: its size fits the name label's 1320 twips.
QFont boxFont(bool bold) {
  QFont font = QApplication::font();
  font.setBold(bold);
  return font;
}

QLabel* imageLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // The pixmap is stretched to the label's rectangle, so each image fills its twips box whatever
  // its own size.
  label->setScaledContents(true);
  return label;
}

}  // namespace

VexaModule::VexaModule(QWidget* parent) : TwipsWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  buildBand();
  buildDescription();
  buildMenu();
  // This needs m_band from buildBand. Its PropertyChanged is emitted before any receiver can have
  // been connected.
  setBorderStyle(1);
  // A new box starts compact, named "Label1", with an empty description and a
  // bold name (as if it had the focus) but no focus marker.
  m_name->setText(QStringLiteral("Label1"));
  // The flag is set first so setCompactFlag sees no change, and construction emits no ModeChange.
  m_compact = true;
  ShowCompactMode();
}

VexaModule::~VexaModule() = default;

void VexaModule::buildBand() {
  m_band = new QFrame(this);
  m_band->setObjectName(QStringLiteral("Picture1"));
  m_band->setAutoFillBackground(true);
  QPalette palette = m_band->palette();
  palette.setColor(QPalette::Window, kBandColor);
  m_band->setPalette(palette);
  placeTwips(m_band, 0, 0, kFullWidth, kBandHeight);
  // Each watched origin is the twips offset the constituent was placed at. Band children count
  // from the band's corner, which is the box's corner, so boxTwips can map their pixels back to
  // box twips.
  watch(m_band, QPointF(0, 0));

  m_logo = imageLabel(m_band, "imgLogo");
  placeTwips(m_logo, 0, 0, kLogoWidth, kLogoHeight);
  watch(m_logo, QPointF(0, 0));

  m_showFull = imageLabel(m_band, "imgShowFull");
  m_showFull->setPixmap(frmImage::image(QStringLiteral("imgShowFull")));
  m_showFull->setToolTip(QString::fromLatin1(kShowFullTip));
  // In compact mode the band is 930 twips wide, which is exactly the logo's 720 plus this toggle's
  // 210.
  placeTwips(m_showFull, kLogoWidth, 0, kToggleWidth, kLogoHeight);
  watch(m_showFull, QPointF(kLogoWidth, 0));

  m_showCompact = imageLabel(m_band, "imgShowCompact");
  m_showCompact->setPixmap(frmImage::image(QStringLiteral("imgShowCompact")));
  m_showCompact->setToolTip(QString::fromLatin1(kShowCompactTip));
  // Sits at the right end of the full band, from 2100 to 2310 twips. It shows only in full mode,
  // where the band is that wide.
  placeTwips(m_showCompact, kFullWidth - kToggleWidth, 0, kToggleWidth, kLogoHeight);
  watch(m_showCompact, QPointF(kFullWidth - kToggleWidth, 0));

  m_name = new QLabel(m_band);
  m_name->setObjectName(QStringLiteral("lblModuleName"));
  m_name->setFont(boxFont(true));
  placeTwips(m_name, 810, 75, 1320, 195);
  watch(m_name, QPointF(810, 75));

  m_focusMarker = new QWidget(m_band);
  m_focusMarker->setObjectName(QStringLiteral("Shape1"));
  m_focusMarker->setAutoFillBackground(true);
  QPalette markerPalette = m_focusMarker->palette();
  markerPalette.setColor(QPalette::Window, kFocusMarkerColor);
  m_focusMarker->setPalette(markerPalette);
  // The marker is not watched, and clicks on it fall through to whatever lies beneath it in the
  // band.
  m_focusMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
  placeTwips(m_focusMarker, 0, 0, kFocusMarkerSize, kFocusMarkerSize);
  m_focusMarker->hide();
}

void VexaModule::buildDescription() {
  m_description = new QPlainTextEdit(this);
  m_description->setObjectName(QStringLiteral("txtDescription"));
  m_description->setFont(boxFont(false));
  // Tab and the arrow keys move between boxes; the description is entered
  // by clicking it.
  m_description->setFocusPolicy(Qt::ClickFocus);
  m_description->setTabChangesFocus(true);
  // Its right edge ends at the box's (a description as wide as the box,
  // from 10 twips in, would lose its right border line).
  placeTwips(m_description, kDescriptionLeft, kDescriptionTop, kFullWidth - kDescriptionLeft,
             kDescriptionHeight);
  // The editor and its viewport are both watched, because the mouse events of the text area arrive
  // at the viewport; boxTwips adds the viewport's offset inside the frame.
  watch(m_description, QPointF(kDescriptionLeft, kDescriptionTop));
  watch(m_description->viewport(), QPointF(kDescriptionLeft, kDescriptionTop));
  // textChanged also fires for setPlainText calls made by init and setText, so loading a
  // description goes through onDescriptionEdited too.
  connect(m_description, &QPlainTextEdit::textChanged, this, &VexaModule::onDescriptionEdited);
}

void VexaModule::buildMenu() {
  m_menu = new QMenu(QStringLiteral("OnClick"), this);
  m_menu->setObjectName(QStringLiteral("mnuClick"));
  m_properties = m_menu->addAction(QStringLiteral("Properties"));
  m_properties->setObjectName(QStringLiteral("mnuProperty"));
  QMenu* display = m_menu->addMenu(QStringLiteral("Module Display"));
  display->setObjectName(QStringLiteral("mnuDisplay"));
  display->menuAction()->setObjectName(QStringLiteral("mnuDisplay"));
  m_compactAction = display->addAction(QStringLiteral("Compact"));
  m_compactAction->setObjectName(QStringLiteral("mnuCompact"));
  m_fullAction = display->addAction(QStringLiteral("Full"));
  m_fullAction->setObjectName(QStringLiteral("mnuFull"));
  m_delete = m_menu->addAction(QStringLiteral("Delete"));
  m_delete->setObjectName(QStringLiteral("mnuDelete"));
}

void VexaModule::watch(QWidget* widget, QPointF twipsOrigin) {
  widget->installEventFilter(this);
  // With mouse tracking on, moves with no button held reach the filter, so MouseMove is reported
  // on hover as well. Watching a widget again replaces its origin in the hash.
  widget->setMouseTracking(true);
  m_origins.insert(widget, twipsOrigin);
}

void VexaModule::setModuleClass(Node objModule) { m_node = std::move(objModule); }

void VexaModule::init(VexaModuleType amtModuleType, const QString& strModuleName) {
  // A fresh node is always made here; whatever node the box held before is released by this box.
  m_node = std::make_shared<flowcore::clsModules>();
  storeModuleType(amtModuleType);
  m_node->setModuleType(amtModuleType);
  m_node->initClass(amtModuleType);
  chooseIcon(amtModuleType);
  // For an unknown kind the name and description stay as they were, for example "Label1" from the
  // constructor, and that name is still given to the tool tips and the node.
  if (ModuleKindText::isKnown(amtModuleType)) {
    m_name->setText(ModuleKindText::caption(amtModuleType, strModuleName));
    m_description->setPlainText(ModuleKindText::description(amtModuleType));
  }
  setToolTips(m_name->text());
  m_node->setModuleName(m_name->text());
  // As in the constructor, the flag is set first, so relaying the box compact here emits no
  // ModeChange even if it was showing full.
  m_compact = true;
  ShowCompactMode();
}

bool VexaModule::initClass(const Node& aoclsModuleClass) {
  if (!aoclsModuleClass) return false;
  m_node = aoclsModuleClass;
  const VexaModuleType kind = m_node->ModuleType();
  storeModuleType(kind);
  m_node->setModuleType(kind);
  chooseIcon(kind);
  m_name->setText(m_node->ModuleName());
  const std::shared_ptr<flowcore::ModuleObject> module = m_node->getModule();
  if (!module) return false;
  QString description;
  try {
    description = module->Description();
  } catch (const flowcore::FlowcoreError&) {
    return false;
  }
  // setText emits PropertyChanged even when the description is unchanged.
  setText(description);
  setToolTips(m_name->text());
  // If Compact() throws, the box is shown full.
  bool compact = false;
  try {
    compact = module->Compact();
  } catch (const flowcore::FlowcoreError&) {
    // A value that is not a truth value reads as not compact.
  }
  if (compact) {
    // Unlike init, m_compact is not preset here, so switching to a different mode emits
    // ModeChange.
    ShowCompactMode();
  } else {
    ShowfullMode();
  }
  return true;
}

void VexaModule::ShowCompactMode() {
  resizeTwips(kCompactWidth, kCompactHeight);
  m_showFull->show();
  m_showCompact->hide();
  m_name->hide();
  m_description->hide();
  // The band is narrowed to 930 twips, which cuts off the parts that lie past the logo and the
  // show-full toggle.
  placeTwips(m_band, 0, 0, kCompactWidth, kBandHeight);
  setCompactFlag(true);
}

void VexaModule::ShowfullMode() {
  m_showFull->hide();
  m_showCompact->show();
  m_name->show();
  m_description->show();
  // The height is 360 plus 810, which is 1170 twips, the same as kFullHeight.
  resizeTwips(kFullWidth, kDescriptionTop + kDescriptionHeight);
  placeTwips(m_band, 0, 0, kFullWidth, kBandHeight);
  setCompactFlag(false);
}

void VexaModule::setCompactFlag(bool compact) {
  // Calling either mode twice emits ModeChange only once.
  if (m_compact == compact) return;
  m_compact = compact;
  emit ModeChange();
}

QString VexaModule::Caption() const { return m_name->text(); }

void VexaModule::setCaption(const QString& caption) {
  m_name->setText(caption);
  setToolTips(caption);
  emit PropertyChanged(QStringLiteral("Caption"));
}

QString VexaModule::Text() const { return m_description->toPlainText(); }

void VexaModule::setText(const QString& text) {
  // The editor is refilled only when the text differs, so an unchanged text keeps its cursor and
  // raises no textChanged.
  if (text != m_description->toPlainText()) m_description->setPlainText(text);
  emit PropertyChanged(QStringLiteral("Text"));
}

void VexaModule::setModuleType(VexaModuleType moduleType) { storeModuleType(moduleType); }

void VexaModule::storeModuleType(VexaModuleType moduleType) {
  m_moduleType = moduleType;
  // Emitted even when the kind is the same as before.
  emit PropertyChanged(QStringLiteral("ModuleType"));
}

void VexaModule::setBorderStyle(int borderStyle) {
  m_borderStyle = borderStyle;
  // Any value other than 1 removes the frame, but the value is stored as given.
  m_band->setFrameStyle(borderStyle == 1 ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
  m_band->setLineWidth(1);
  emit PropertyChanged(QStringLiteral("BorderStyle"));
}

// Checked relative to the band, so this stays true while the box itself is hidden.
bool VexaModule::focusMarkerVisible() const { return m_focusMarker->isVisibleTo(m_band); }

void VexaModule::chooseIcon(int moduleType) {
  const QString name = frmImage::iconNameForKind(moduleType);
  // A kind with no icon name leaves the current icon and m_iconName as they were.
  if (name.isEmpty()) return;
  m_iconName = name;
  m_logo->setPixmap(frmImage::image(name));
}

void VexaModule::setToolTips(const QString& tip) {
  m_logo->setToolTip(tip);
  m_band->setToolTip(tip);
  m_name->setToolTip(tip);
}

void VexaModule::onDescriptionEdited() {
  const QString text = m_description->toPlainText();
  // Change is emitted only when the plain text differs from the last text seen. m_lastText starts
  // empty, so loading an empty description emits nothing.
  if (text == m_lastText) return;
  m_lastText = text;
  emit Change();
}

// ---- mouse -------------------------------------------------------------

int VexaModule::buttonCode(Qt::MouseButtons buttons) {
  // Left and right held together give 1 | 2 = 3.
  return (buttons & Qt::LeftButton ? kLeftButton : 0) |
         (buttons & Qt::RightButton ? kRightButton : 0) |
         (buttons & Qt::MiddleButton ? kMiddleButton : 0);
}

int VexaModule::shiftCode(Qt::KeyboardModifiers modifiers) {
  // Shift with Alt gives 1 | 4 = 5.
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

QPointF VexaModule::boxTwips(QWidget* source, const QPointF& pixelPosition) const {
  // The description's viewport sits inside the text box's frame.
  QPointF position = pixelPosition;
  // Worked example: a viewport point (2, 3), with the viewport at (1, 1) inside the editor,
  // becomes (3, 4) × 15 + (10, 360) = (55, 420) twips.
  if (source == m_description->viewport()) position += source->pos();
  return position * kTwipsPerPixel + m_origins.value(source);
}

bool VexaModule::eventFilter(QObject* watched, QEvent* event) {
  auto* source = qobject_cast<QWidget*>(watched);
  // Objects that are not widgets, or were never watched, go to the base filter unchanged.
  if (!source || !m_origins.contains(watched)) return TwipsWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return handleMouse(source, static_cast<QMouseEvent*>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // Only the description's focus changes update the feedback. The event is never consumed, so
      // the editor still gets it.
      if (watched == m_description) updateFocusFeedback(static_cast<QFocusEvent*>(event));
      return false;
    default:
      return TwipsWidget::eventFilter(watched, event);
  }
}

// Returns true when the event is used up by the box.
bool VexaModule::handleMouse(QWidget* source, QMouseEvent* event) {
  // The description keeps its own presses and selection, because events on it return false; its
  // moves are still reported.
  const bool inDescription = source == m_description || source == m_description->viewport();
  const bool onToggle = source == m_showFull || source == m_showCompact;
  const QPointF at = boxTwips(source, event->position());
  const int shift = shiftCode(event->modifiers());
  switch (event->type()) {
    case QEvent::MouseMove:
      emit MouseMove(buttonCode(event->buttons()), shift, float(at.x()), float(at.y()));
      return !inDescription;
    case QEvent::MouseButtonPress:
      if (inDescription) return false;
      // The widget the button went down on is remembered, and the release compares against it to
      // decide whether this is a click.
      m_pressedOn = source;
      // Presses on the toggles are consumed but do not emit MouseDown; a double-click on a toggle
      // does not open the properties either.
      if (!onToggle)
        emit MouseDown(buttonCode(event->button()), shift, float(at.x()), float(at.y()));
      return true;
    case QEvent::MouseButtonDblClick:
      if (inDescription) return false;
      if (!onToggle) emit ShowProperty();
      return true;
    case QEvent::MouseButtonRelease:
      if (inDescription) return false;
      handleRelease(source, event);
      return true;
    default:
      return false;
  }
}

void VexaModule::handleRelease(QWidget* source, QMouseEvent* event) {
  // The canvas may delete the box in answer to any of the signals below.
  QPointer<VexaModule> self(this);
  const QPointF at = boxTwips(source, event->position());
  const int button = buttonCode(event->button());
  const int shift = shiftCode(event->modifiers());
  // A click needs the left button, released over the same widget it was pressed on and inside that
  // widget's rectangle.
  const bool clicked = event->button() == Qt::LeftButton && m_pressedOn == source &&
                       source->rect().contains(event->position().toPoint());
  // Cleared before any signal goes out, so a nested event cannot see a stale press.
  m_pressedOn = nullptr;
  // A right release opens the menu, and its exec runs a nested event loop, so the box may already
  // be gone when it returns.
  if (button == kRightButton) showMenu(event->globalPosition().toPoint());
  if (!self) return;
  emit MouseUp(button, shift, float(at.x()), float(at.y()));
  if (!self || !clicked) return;
  // A click on a toggle switches the mode before Click is emitted. A left click anywhere else
  // emits Click alone.
  if (source == m_showCompact) ShowCompactMode();
  if (source == m_showFull) ShowfullMode();
  emit Click();
}

void VexaModule::mousePressEvent(QMouseEvent* event) {
  // A press on the box's bare surface: its own twips, as received.
  const QPointF at = event->position() * kTwipsPerPixel;
  emit MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), float(at.x()),
                 float(at.y()));
}

void VexaModule::showMenu(const QPoint& globalPosition) {
  // Delete is offered for every kind except Terminate and Connected; Properties is always shown.
  m_delete->setVisible(m_moduleType != flowcore::mtTerminate &&
                       m_moduleType != flowcore::mtConnected);
  m_properties->setVisible(true);
  QPointer<VexaModule> self(this);
  // The chosen item is acted on after the menu has closed, so that a canvas
  // that deletes the box on Delete does not pull the menu from under itself.
  QAction* chosen = m_menu->exec(globalPosition);
  if (!self || !chosen) return;
  if (chosen == m_properties) emit ShowProperty();
  if (chosen == m_compactAction) ShowCompactMode();
  if (chosen == m_fullAction) ShowfullMode();
  if (chosen == m_delete) emit Delete();
}

// ---- keys and focus ------------------------------------------------------

void VexaModule::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is dropped, so number-pad arrows and Enter count as unmodified keys.
  const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
  // Keys with Shift, Ctrl or Alt held, or any key while the description has focus, get the default
  // handling.
  if (held != Qt::NoModifier || m_description->hasFocus()) {
    TwipsWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
      // Up and Right move back in the tab chain; Down and Left move forward.
      focusNextPrevChild(false);
      break;
    case Qt::Key_Down:
    case Qt::Key_Left:
      focusNextPrevChild(true);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit ShowProperty();
      break;
    case Qt::Key_Delete:
      emit Delete();
      break;
    default:
      TwipsWidget::keyPressEvent(event);
      return;
  }
  // Accepting the key stops it from also reaching the box's parent.
  event->accept();
}

void VexaModule::focusInEvent(QFocusEvent* event) {
  updateFocusFeedback(event);
  TwipsWidget::focusInEvent(event);
}

void VexaModule::focusOutEvent(QFocusEvent* event) {
  updateFocusFeedback(event);
  TwipsWidget::focusOutEvent(event);
}

void VexaModule::updateFocusFeedback(QFocusEvent* event) {
  // A menu taking the keyboard for a while does not move the focus away.
  if (event->reason() == Qt::PopupFocusReason) return;
  // The focus is read from the application rather than from the event, so moving between the box
  // and its own description keeps the feedback on. A null focus widget counts as outside.
  QWidget* focused = QApplication::focusWidget();
  const bool inside = focused == this || isAncestorOf(focused);
  m_name->setFont(boxFont(inside));
  m_focusMarker->setVisible(inside);
}
