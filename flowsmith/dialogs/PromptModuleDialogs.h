#pragma once

class ModuleDialogRegistry;

// Registers the dialogs of the start, end, play, digit-menu, number-input,
// record and transfer modules.
void installPromptModuleDialogs(ModuleDialogRegistry& registry);
