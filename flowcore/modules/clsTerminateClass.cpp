/*
 * Builds the end-of-call module with an empty declaration list, so it declares no properties of
 * its own.
 */
#include "clsTerminateClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsTerminateClass::clsTerminateClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{};
        return declarations;
      }()) {}

}  // namespace flowcore
