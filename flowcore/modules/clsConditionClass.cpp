#include "clsConditionClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsConditionClass::clsConditionClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            text(QStringLiteral("DefaultExt")), text(QStringLiteral("Condition")),
            text(QStringLiteral("OnSuccess")), text(QStringLiteral("OnFail"))};
        return declarations;
      }()) {}

}  // namespace flowcore
