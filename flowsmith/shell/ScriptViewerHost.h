#pragma once

#include "ScriptDialog.h"

class CommonDialog;
class ModuleDialog;
class QMenu;
class QString;
class QWidget;

// What a script window needs of the frame it is shown in: the toolbox
// choice, the script popup menu, the status bar's caption, the shared file
// dialog, and the property dialogs, which the frame makes and owns. The
// script window knows its frame only through this, so that the frame may
// know the script window.
class ScriptViewerHost {
 public:
  virtual ~ScriptViewerHost() = default;

  // The toolbox choice: a module kind, or 0 (places nothing).
  virtual int SelectedModuleType() const = 0;
  virtual CommonDialog* dlgCommonDialog() const = 0;
  virtual QMenu* mnuScript() const = 0;
  // First panel of the status bar: the caption of the box last focused.
  virtual void setStatusCaption(const QString& caption) = 0;
  // The frame's own window.
  virtual QWidget* hostWindow() = 0;

  // A new dialog for the module kind, or nullptr for a kind without one.
  virtual ModuleDialog* createModuleDialog(int moduleType) = 0;
  // A new script-wide dialog, or nullptr when there is none.
  virtual ScriptDialog* createScriptDialog(ScriptWideDialog which) = 0;
};
