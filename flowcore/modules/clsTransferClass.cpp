/*
 * Builds the transfer module with one text property, DefaultExt, declared in a static list that
 * every instance shares by reference.
 */
#include "clsTransferClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsTransferClass::clsTransferClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{text(ModuleProperty::DefaultExt)};
        return declarations;
      }()) {}

}  // namespace flowcore
