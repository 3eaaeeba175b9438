/*
 * Declares the condition module's bag: DefaultExt, Condition and the branch links OnSuccess and
 * OnFail, all text starting empty, followed by the common tail.
 */
#include "clsConditionClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsConditionClass::clsConditionClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            text(ModuleProperty::DefaultExt), text(ModuleProperty::Condition),
            text(ModuleProperty::OnSuccess), text(ModuleProperty::OnFail)};
        return declarations;
      }()) {}

}  // namespace flowcore
