#include "clsTimeOut.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsTimeOut::clsTimeOut()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{text(QStringLiteral("NextModule"))};
        return declarations;
      }()) {}

}  // namespace flowcore
