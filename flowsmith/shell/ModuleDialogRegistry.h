#pragma once

#include <QHash>
#include <functional>

#include "ModuleDialog.h"
#include "ScriptDialog.h"

class QWidget;

// Which dialog the canvas opens for each module kind and for the two
// script-wide popup items. The dialogs library fills it at start-up through
// installModuleDialogs(); a module kind that has a dialog but no registered
// one gets GenericModuleDialog.
class ModuleDialogRegistry {
 public:
  using ModuleDialogFactory = std::function<ModuleDialog*(QWidget* owner)>;
  using ScriptDialogFactory = std::function<ScriptDialog*(QWidget* owner)>;

  using ScriptWide = ScriptWideDialog;

  static ModuleDialogRegistry& instance();

  void registerModuleDialog(int moduleType, ModuleDialogFactory factory);
  void registerScriptDialog(ScriptWide which, ScriptDialogFactory factory);
  void clear();

  // True for the kinds whose description gives them a property dialog (0, 1,
  // 3 to 9, 11 to 13).
  static bool hasDialog(int moduleType);

  // A new dialog for the kind; nullptr for a kind without a dialog.
  ModuleDialog* createModuleDialog(int moduleType, QWidget* owner) const;
  // A new script-wide dialog, or nullptr when none is registered.
  ScriptDialog* createScriptDialog(ScriptWide which, QWidget* owner) const;

 private:
  QHash<int, ModuleDialogFactory> moduleDialogs_;
  QHash<int, ScriptDialogFactory> scriptDialogs_;
};

// Provided by the dialogs library.
void installModuleDialogs(ModuleDialogRegistry& registry);
