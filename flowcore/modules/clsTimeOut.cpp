/*
 * Builds the time-out module with NextModule as its only declared text property, from a list
 * shared by every instance.
 */
#include "clsTimeOut.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsTimeOut::clsTimeOut()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{text(ModuleProperty::NextModule)};
        return declarations;
      }()) {}

}  // namespace flowcore
