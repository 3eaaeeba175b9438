#include "PromptModuleDialogs.h"

#include "ModuleDialogRegistry.h"

void installPromptModuleDialogs(ModuleDialogRegistry&) {}
