/*
 * Registers a factory for each prompt-related module type. The registry can then build that type's
 * property dialog on demand for whatever owner widget it passes.
 */
#include "PromptModuleDialogs.h"

#include "flowcore/modules/VexaModuleType.h"
#include "flowsmith/shell/ModuleDialogRegistry.h"
#include "frmPropConnect.h"
#include "frmPropDigit.h"
#include "frmPropEnd.h"
#include "frmPropNumber.h"
#include "frmPropPlay.h"
#include "frmPropRecord.h"
#include "frmPropTransfer.h"

namespace {

// The lambda captures nothing. Each call creates a fresh Dialog and hands owner to its
// constructor.
template <typename Dialog>
void add(ModuleDialogRegistry& registry, int kind) {
  registry.registerModuleDialog(kind, [](QWidget* owner) { return new Dialog(owner); });
}

}  // namespace

void installPromptModuleDialogs(ModuleDialogRegistry& registry) {
  using namespace flowcore;
  add<frmPropConnect>(registry, mtConnected);
  add<frmPropPlay>(registry, mtPlayClass);
  add<frmPropDigit>(registry, mtDigitClass);
  add<frmPropNumber>(registry, mtNumberClass);
  add<frmPropTransfer>(registry, mtTransferClass);
  add<frmPropRecord>(registry, mtRecordClass);
  add<frmPropEnd>(registry, mtTerminate);
}
