#include "clsPlayClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsPlayClass::clsPlayClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            number(QStringLiteral("ReplayCount"), ptUnsignedByte),
            number(QStringLiteral("PauseBetn"), ptUnsignedByte),
            text(QStringLiteral("NextModule"))};
        return declarations;
      }()) {}

}  // namespace flowcore
