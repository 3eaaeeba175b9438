#include "PromptModuleDialogs.h"
#include "ServiceModuleDialogs.h"
#include "flowsmith/shell/ModuleDialogRegistry.h"

// The designer's dialogs, in two families: the prompt and call-control
// dialogs, and the data, service and script-wide dialogs.
void installModuleDialogs(ModuleDialogRegistry& registry) {
  installPromptModuleDialogs(registry);
  installServiceModuleDialogs(registry);
}
