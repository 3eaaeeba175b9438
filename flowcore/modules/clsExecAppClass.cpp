/*
 * Declares the run-program module's bag: the two branch links, FileName and CommandLine as empty
 * text, and RunMode, followed by the common tail.
 */
#include "clsExecAppClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsExecAppClass::clsExecAppClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            text(ModuleProperty::OnSuccess),
            text(ModuleProperty::OnFail),
            text(ModuleProperty::FileName),
            text(ModuleProperty::CommandLine),
            {ModuleProperty::RunMode, ptInteger16, QVariant::fromValue(QString())}};
        return declarations;
      }()) {}

}  // namespace flowcore
