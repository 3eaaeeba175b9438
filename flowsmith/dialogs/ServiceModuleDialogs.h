#pragma once

class ModuleDialogRegistry;

// Registers the dialogs of the query, e-mail, run-program, condition and
// open-script modules, and the linked-scripts and prompt-set dialogs.
void installServiceModuleDialogs(ModuleDialogRegistry& registry);
