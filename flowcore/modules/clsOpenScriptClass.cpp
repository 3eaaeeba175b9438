/*
 * Gives the open-script module one text property, ScriptName, which starts empty and comes ahead
 * of the common tail.
 */
#include "clsOpenScriptClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsOpenScriptClass::clsOpenScriptClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{text(ModuleProperty::ScriptName)};
        return declarations;
      }()) {}

}  // namespace flowcore
