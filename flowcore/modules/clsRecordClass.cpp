#include "clsRecordClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsRecordClass::clsRecordClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            number(QStringLiteral("RecordLen"), ptUnsignedByte), text(QStringLiteral("OnFinish")),
            flag(QStringLiteral("PlayBeep"), false), text(QStringLiteral("RecordFileName")),
            flag(QStringLiteral("StopOnDigit"), false)};
        return declarations;
      }()) {}

}  // namespace flowcore
