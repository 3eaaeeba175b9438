/*
 * Registers the property dialogs of the service modules by module type. It also registers two
 * dialogs that work on the whole script rather than on one module. Each registration is a factory
 * that builds a new dialog for the owner it is given.
 */
#include "ServiceModuleDialogs.h"

#include "FrmCommon.h"
#include "FrmExecutable.h"
#include "FrmScripts.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowsmith/shell/ModuleDialogRegistry.h"
#include "frmPropCondition.h"
#include "frmPropEMail.h"
#include "frmPropQuery.h"
#include "frmWaveFile.h"

namespace {

template <typename Dialog>
void registerModule(ModuleDialogRegistry& registry, int moduleType) {
  registry.registerModuleDialog(moduleType, [](QWidget* owner) { return new Dialog(owner); });
}

}  // namespace

void installServiceModuleDialogs(ModuleDialogRegistry& registry) {
  using namespace flowcore;
  registerModule<frmPropQuery>(registry, mtQueryClass);
  registerModule<frmPropEMail>(registry, mtEmailClass);
  registerModule<FrmExecutable>(registry, mtExecuteApp);
  registerModule<frmPropCondition>(registry, mtCondition);
  registerModule<FrmScripts>(registry, mtOpenScript);
  using ScriptWide = ModuleDialogRegistry::ScriptWide;
  // Script-wide dialogs are keyed by the ScriptWide enum instead of a module type, so they go
  // through a separate registration call.
  registry.registerScriptDialog(ScriptWide::LinkedScripts,
                                [](QWidget* owner) { return new FrmCommon(owner); });
  registry.registerScriptDialog(ScriptWide::WaveFiles,
                                [](QWidget* owner) { return new frmWaveFile(owner); });
}
