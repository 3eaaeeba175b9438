/*
 * Builds the play module from one shared declaration list: ReplayCount and PauseBetn as unsigned
 * bytes and NextModule as text.
 */
#include "clsPlayClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsPlayClass::clsPlayClass()
    : PromptModuleObject([]() -> const Declarations& {
        // The static list is built on the first construction, and every instance gets the same
        // list by reference.
        static const Declarations declarations{number(ModuleProperty::ReplayCount, ptUnsignedByte),
                                               number(ModuleProperty::PauseBetn, ptUnsignedByte),
                                               text(ModuleProperty::NextModule)};
        return declarations;
      }()) {}

}  // namespace flowcore
