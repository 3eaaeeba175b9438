/*
 * Declares the send-fax module's bag: OnSuccess, OnFail, FileName and FaxNumber, all text starting
 * empty, followed by the common tail.
 */
#include "clsFaxClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsFaxClass::clsFaxClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            text(ModuleProperty::OnSuccess), text(ModuleProperty::OnFail),
            text(ModuleProperty::FileName), text(ModuleProperty::FaxNumber)};
        return declarations;
      }()) {}

}  // namespace flowcore
