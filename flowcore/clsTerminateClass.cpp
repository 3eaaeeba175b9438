/*
 * Declares the hang-up prompt module with no properties of its own, only the shared prompt trio.
 */
#include "clsTerminateClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsTerminateClass::clsTerminateClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{};
        return declarations;
      }()) {}

}  // namespace flowcore
