/*
 * Gives every prompt module the trio isTextMsg, FileName and TextToPlay, placed between its own
 * properties and the common tail.
 */
#include "PromptModuleObject.h"

#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

PromptModuleObject::PromptModuleObject(const Declarations& ownProperties)
    : ModuleObject(ownProperties, []() -> const Declarations& {
        // The trio is built once and shared by all prompt modules; isTextMsg starts true.
        static const Declarations trio{flag(ModuleProperty::isTextMsg, true),
                                       text(ModuleProperty::FileName),
                                       text(ModuleProperty::TextToPlay)};
        return trio;
      }()) {}

}  // namespace flowcore
