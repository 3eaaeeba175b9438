#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include "ProgramIdentity.h"
#include "ScriptViewerHost.h"

class CommonDialog;
class HelpViewer;
class QButtonGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;
class frmScriptViewer;

// The designer's main window: an MDI frame of script canvases with the
// menus, the toolbar and module toolbox side bars and the status bar. It
// forwards its commands to the active canvas and owns what canvases and
// dialogs share: the toolbox choice, the file dialog and the popup menu.
// Window place and size and the View choices persist in the settings store.
class frmAppMain : public QMainWindow, public ScriptViewerHost {
  Q_OBJECT

 public:
  // The program's title and icon, which the dialogs ask of the main window.
  static QString programTitle() { return ProgramIdentity::title(); }
  static QIcon programIcon() { return ProgramIdentity::icon(); }

  // The toolbox button that places nothing.
  static constexpr int kPointerTool = 0;
  // The kinds of the toolbox buttons, top to bottom (the pointer first).
  static const QList<int>& toolboxKinds();

  explicit frmAppMain(QWidget* parent = nullptr);
  ~frmAppMain() override;

  // Restores the window settings, opens one empty canvas maximized, then the
  // script at astrFileName when that file exists, and shows the window.
  void OpenWith(const QString& astrFileName = QString());

  // The toolbox choice: a module kind, or 0 (places nothing).
  int SelectedModuleType() const override { return m_selectedModuleType; }
  CommonDialog* dlgCommonDialog() const override { return m_commonDialog; }
  QMenu* mnuScript() const override { return m_scriptMenu; }
  QMdiArea* mdiArea() const { return m_mdiArea; }
  HelpViewer* helpViewer() const { return m_helpViewer; }

  // First panel of the status bar: the caption of the box last focused.
  void setStatusCaption(const QString& caption) override;

  QWidget* hostWindow() override { return this; }
  // Dialogs belong to the main window, so that they stay above every canvas.
  ModuleDialog* createModuleDialog(int moduleType) override;
  ScriptDialog* createScriptDialog(ScriptWideDialog which) override;

  // The active child window when it is a canvas.
  frmScriptViewer* activeCanvas() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The commands that menus and toolbar share: one action each, so that
  // caption, shortcut, enabled state and handler are the same wherever it
  // shows.
  struct Commands {
    QAction* fileNew = nullptr;
    QAction* fileOpen = nullptr;
    QAction* fileClose = nullptr;
    QAction* fileSave = nullptr;
    QAction* fileSaveAs = nullptr;
    QAction* fileProperties = nullptr;
    QAction* fileExit = nullptr;
    QAction* editProperty = nullptr;
    QAction* editDelete = nullptr;
    QAction* runScript = nullptr;
  };

  void createCommands();
  QAction* addCommand(const char* name, const QString& caption,
                      const QKeySequence& shortcut = QKeySequence());
  void buildMenus();
  void buildFileAndEditMenus();
  void buildHelpMenu();
  QMenu* addMenu(const char* name, const QString& caption);
  QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                   const QKeySequence& shortcut = QKeySequence());
  void buildSideBars();
  void buildToolbar();
  void buildToolbox();
  void buildStatusBar();
  void updateDateAndTime();

  void loadWindowSettings();
  void saveWindowSettings();

  frmScriptViewer* NewScript();
  void ResetModuleButtons();
  void cmdModule_Click(int index);

  void fileOpen();
  void fileClose();
  void fileSave(bool saveAs);
  void editProperty();
  void editDelete();
  void runScript();
  frmScriptViewer* idleActiveCanvas() const;
  void showHelp();
  void showAbout();
  void tile(Qt::Orientation orientation);
  void arrangeIcons();
  void fillWindowMenu();
  void onSubWindowActivated(QMdiSubWindow* window);

  Commands m_commands;
  int m_selectedModuleType = kPointerTool;
  int m_newWindowCounter = 0;
  QString m_pathToOpen;

  QMdiArea* m_mdiArea = nullptr;
  CommonDialog* m_commonDialog = nullptr;
  QMenu* m_scriptMenu = nullptr;
  QMenu* m_windowMenu = nullptr;
  QList<QAction*> m_windowListActions;
  QAction* m_waveFilesItem = nullptr;
  QAction* m_propertyItem = nullptr;
  QAction* m_viewToolbar = nullptr;
  QAction* m_viewToolbox = nullptr;
  QAction* m_viewStatusBar = nullptr;
  QWidget* m_toolbarBar = nullptr;
  QWidget* m_toolboxBar = nullptr;
  QList<QToolButton*> m_moduleButtons;
  QLabel* m_statusPanels[3] = {nullptr, nullptr, nullptr};
  QPointer<frmScriptViewer> m_boundCanvas;
  HelpViewer* m_helpViewer = nullptr;
};
