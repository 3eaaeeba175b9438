// The designer's dialogs against the one description of the module kinds:
// with the real dialogs installed, every kind described with a dialog opens
// its own (not the stand-in), and no other kind opens one.
#include <gtest/gtest.h>

#include <memory>

#include "flowcore/modules/ModuleKinds.h"
#include "flowsmith/shell/GenericModuleDialog.h"
#include "flowsmith/shell/ModuleDialog.h"
#include "flowsmith/shell/ModuleDialogRegistry.h"

TEST(FlowsmithDialogRegistry, EveryKindDescribedWithADialogOpensItsOwn) {
  ModuleDialogRegistry& registry = ModuleDialogRegistry::instance();
  registry.clear();
  installModuleDialogs(registry);
  for (int type = -1; type <= 256; ++type) {
    SCOPED_TRACE(type);
    const flowcore::ModuleKind* kind = flowcore::ModuleKinds::find(type);
    std::unique_ptr<ModuleDialog> dialog(registry.createModuleDialog(type, nullptr));
    const bool described = kind && kind->hasDialog;
    EXPECT_EQ(dialog != nullptr, described);
    if (dialog) {
      EXPECT_EQ(qobject_cast<GenericModuleDialog*>(dialog.get()), nullptr);
    }
  }
  registry.clear();
}
