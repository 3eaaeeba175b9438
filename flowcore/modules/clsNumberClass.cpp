/*
 * Declares the number-input module's bag: three byte-coded numbers, PlayBeep and four text fields,
 * followed by the prompt trio and the common tail.
 */
#include "clsNumberClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsNumberClass::clsNumberClass()
    : PromptModuleObject([]() -> const Declarations& {
        // MinLength, MaxLength and TimeOut are coded as unsigned bytes but start as the 16-bit
        // integer 0; readByte converts them when they are read.
        static const Declarations declarations{number(ModuleProperty::MinLength, ptUnsignedByte),
                                               number(ModuleProperty::MaxLength, ptUnsignedByte),
                                               number(ModuleProperty::TimeOut, ptUnsignedByte),
                                               flag(ModuleProperty::PlayBeep, false),
                                               text(ModuleProperty::DigitBuffer),
                                               text(ModuleProperty::OnSuccess),
                                               text(ModuleProperty::OnTimeOut),
                                               text(ModuleProperty::PreDefBuffer)};
        return declarations;
      }()) {}

}  // namespace flowcore
