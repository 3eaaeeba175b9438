#include "clsTerminateClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsTerminateClass::clsTerminateClass() : PromptModuleObject({}) {}

}  // namespace flowcore
