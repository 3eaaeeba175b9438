#include "clsNumberClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsNumberClass::clsNumberClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{number(QStringLiteral("MinLength"), ptUnsignedByte),
                                               number(QStringLiteral("MaxLength"), ptUnsignedByte),
                                               number(QStringLiteral("TimeOut"), ptUnsignedByte),
                                               flag(QStringLiteral("PlayBeep"), false),
                                               text(QStringLiteral("DigitBuffer")),
                                               text(QStringLiteral("OnSuccess")),
                                               text(QStringLiteral("OnTimeOut")),
                                               text(QStringLiteral("PreDefBuffer"))};
        return declarations;
      }()) {}

}  // namespace flowcore
