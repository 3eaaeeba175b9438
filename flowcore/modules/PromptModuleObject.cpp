#include "PromptModuleObject.h"

namespace flowcore {

PromptModuleObject::PromptModuleObject(const Declarations& ownProperties)
    : ModuleObject(ownProperties, []() -> const Declarations& {
        static const Declarations trio{flag(QStringLiteral("isTextMsg"), true),
                                       text(QStringLiteral("FileName")),
                                       text(QStringLiteral("TextToPlay"))};
        return trio;
      }()) {}

}  // namespace flowcore
