/*
 * Gives the start-of-call module one text property, NextModule, which starts empty and comes ahead
 * of the common tail.
 */
#include "clsConnectClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsConnectClass::clsConnectClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{text(ModuleProperty::NextModule)};
        return declarations;
      }()) {}

}  // namespace flowcore
