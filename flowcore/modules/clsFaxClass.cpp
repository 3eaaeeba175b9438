#include "clsFaxClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsFaxClass::clsFaxClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            text(QStringLiteral("OnSuccess")), text(QStringLiteral("OnFail")),
            text(QStringLiteral("FileName")), text(QStringLiteral("FaxNumber"))};
        return declarations;
      }()) {}

}  // namespace flowcore
