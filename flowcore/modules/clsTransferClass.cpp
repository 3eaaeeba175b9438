#include "clsTransferClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsTransferClass::clsTransferClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{text(QStringLiteral("DefaultExt"))};
        return declarations;
      }()) {}

}  // namespace flowcore
