#pragma once

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <memory>

#include "TwipsWidget.h"
#include "flowcore/modules/VexaModuleType.h"

class QFrame;
class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QMouseEvent;

namespace flowcore {
class clsModules;
}

// The box that shows one script module on the canvas: a coloured band with
// the kind's icon, the module's name and a toggle between compact (icon
// only) and full (icon, name, description) display, and below it the
// description text. The box is bound to one module node, which it shares
// with the canvas. The author's gestures come out as signals; mouse
// positions are twips from the box's top-left corner, buttons and shift
// keys in the classic codes (buttons: left 1, right 2, middle 4; keys:
// Shift 1, Ctrl 2, Alt 4).
class VexaModule : public TwipsWidget {
  Q_OBJECT

 public:
  using VexaModuleType = flowcore::VexaModuleType;
  using Node = std::shared_ptr<flowcore::clsModules>;

  // The Button bits of MouseDown and MouseUp.
  static constexpr int kLeftButton = 1;
  static constexpr int kRightButton = 2;
  static constexpr int kMiddleButton = 4;

  // Twips of the box in its two layouts.
  static constexpr float kCompactWidth = 930;
  static constexpr float kCompactHeight = 360;
  static constexpr float kFullWidth = 2310;
  static constexpr float kFullHeight = 1170;
  static constexpr float kBandHeight = 375;

  static inline const QColor kBandColor{128, 128, 255};
  static inline const QColor kFocusMarkerColor{0, 0, 192};

  explicit VexaModule(QWidget* parent = nullptr);
  ~VexaModule() override;

  bool Compact() const { return m_compact; }

  Node ModuleClass() const { return m_node; }
  // Replaces the bound node; nothing is redrawn.
  void setModuleClass(Node objModule);

  // Binds a new node of that kind, named with the kind's caption prefix and
  // strModuleName, shows the kind's icon and description and lays the box
  // out compact.
  void init(VexaModuleType amtModuleType, const QString& strModuleName);

  // Adopts a node read from a script: its kind, name, description and display
  // mode. Returns false when the node is null (nothing changes) or has no
  // module object or no readable description; the node, kind, icon and
  // caption are then already set, the rest is left as it was.
  bool initClass(const Node& aoclsModuleClass);

  void ShowCompactMode();
  void ShowfullMode();

  QString Caption() const;
  // Sets the name label and the tool tips; the node's name is not touched.
  void setCaption(const QString& caption);

  QString Text() const;
  void setText(const QString& text);

  VexaModuleType ModuleType() const { return m_moduleType; }
  // Stores the kind only; icon, caption and node stay as they are.
  void setModuleType(VexaModuleType moduleType);

  // 0 none, 1 fixed single (the band's frame).
  int BorderStyle() const { return m_borderStyle; }
  void setBorderStyle(int borderStyle);

  // The name of the kind icon shown; empty before one was chosen.
  QString iconName() const { return m_iconName; }
  bool focusMarkerVisible() const;

 signals:
  void ShowProperty();
  void Delete();
  void Change();
  void ModeChange();
  void MouseDown(int Button, int Shift, float X, float Y);
  void MouseMove(int Button, int Shift, float X, float Y);
  void MouseUp(int Button, int Shift, float X, float Y);
  void Click();
  // A stored property changed, so a container that keeps them can save it.
  void PropertyChanged(const QString& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void buildBand();
  void buildDescription();
  void buildMenu();
  void watch(QWidget* widget, QPointF twipsOrigin);

  void chooseIcon(int moduleType);
  void setToolTips(const QString& tip);
  void storeModuleType(VexaModuleType moduleType);
  void setCompactFlag(bool compact);

  bool handleMouse(QWidget* source, QMouseEvent* event);
  void handleRelease(QWidget* source, QMouseEvent* event);
  void showMenu(const QPoint& globalPosition);
  void onDescriptionEdited();
  void updateFocusFeedback(QFocusEvent* event);

  QPointF boxTwips(QWidget* source, const QPointF& pixelPosition) const;
  static int buttonCode(Qt::MouseButtons buttons);
  static int shiftCode(Qt::KeyboardModifiers modifiers);

  Node m_node;
  bool m_compact = false;
  VexaModuleType m_moduleType = flowcore::mtTerminate;
  int m_borderStyle = 1;
  QString m_iconName;
  QString m_lastText;

  QFrame* m_band = nullptr;
  QLabel* m_logo = nullptr;
  QLabel* m_showFull = nullptr;
  QLabel* m_showCompact = nullptr;
  QLabel* m_name = nullptr;
  QWidget* m_focusMarker = nullptr;
  QPlainTextEdit* m_description = nullptr;
  QMenu* m_menu = nullptr;
  QAction* m_properties = nullptr;
  QAction* m_compactAction = nullptr;
  QAction* m_fullAction = nullptr;
  QAction* m_delete = nullptr;

  // Twips offset of each watched constituent from the box's corner, and the
  // constituent a button went down on (for clicks).
  QHash<QObject*, QPointF> m_origins;
  QPointer<QWidget> m_pressedOn;
};
