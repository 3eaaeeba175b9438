/*
 * Stores factories keyed by module type and by script-wide dialog kind in one process-wide
 * instance. createModuleDialog first asks the module kind table whether the kind has a dialog at
 * all. It then uses the registered factory, or falls back to GenericModuleDialog.
 * createScriptDialog has no fallback.
 */
#include "ModuleDialogRegistry.h"

#include "GenericModuleDialog.h"
#include "flowcore/modules/ModuleKinds.h"

using namespace flowcore;

ModuleDialogRegistry& ModuleDialogRegistry::instance() {
  static ModuleDialogRegistry registry;
  return registry;
}

void ModuleDialogRegistry::registerModuleDialog(int moduleType, ModuleDialogFactory factory) {
  // QHash::insert replaces an existing entry, so registering a kind twice keeps the later factory.
  moduleDialogs_.insert(moduleType, std::move(factory));
}

void ModuleDialogRegistry::registerScriptDialog(ScriptWide which, ScriptDialogFactory factory) {
  scriptDialogs_.insert(static_cast<int>(which), std::move(factory));
}

void ModuleDialogRegistry::clear() {
  moduleDialogs_.clear();
  scriptDialogs_.clear();
}

bool ModuleDialogRegistry::hasDialog(int moduleType) {
  const ModuleKind* kind = ModuleKinds::find(moduleType);
  return kind && kind->hasDialog;
}

ModuleDialog* ModuleDialogRegistry::createModuleDialog(int moduleType, QWidget* owner) const {
  // An unknown type, where find returns null, also yields nullptr, even when a factory was
  // registered for it.
  if (!hasDialog(moduleType)) return nullptr;
  const auto factory = moduleDialogs_.constFind(moduleType);
  if (factory != moduleDialogs_.constEnd()) return (*factory)(owner);
  return new GenericModuleDialog(owner);
}

ScriptDialog* ModuleDialogRegistry::createScriptDialog(ScriptWide which, QWidget* owner) const {
  const auto factory = scriptDialogs_.constFind(static_cast<int>(which));
  return factory != scriptDialogs_.constEnd() ? (*factory)(owner) : nullptr;
}
