#include "ServiceModuleDialogs.h"

#include "ModuleDialogRegistry.h"

void installServiceModuleDialogs(ModuleDialogRegistry&) {}
