#include "clsConnectClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsConnectClass::clsConnectClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{text(QStringLiteral("NextModule"))};
        return declarations;
      }()) {}

}  // namespace flowcore
