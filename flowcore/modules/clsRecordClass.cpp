/*
 * Builds the record module from one shared list of five properties: a byte length, two texts and
 * two flags.
 */
#include "clsRecordClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsRecordClass::clsRecordClass()
    : PromptModuleObject([]() -> const Declarations& {
        // PlayBeep and StopOnDigit are declared with false as their value; the three other entries
        // get no value here.
        static const Declarations declarations{
            number(ModuleProperty::RecordLen, ptUnsignedByte), text(ModuleProperty::OnFinish),
            flag(ModuleProperty::PlayBeep, false), text(ModuleProperty::RecordFileName),
            flag(ModuleProperty::StopOnDigit, false)};
        return declarations;
      }()) {}

}  // namespace flowcore
