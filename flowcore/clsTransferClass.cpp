#include "clsTransferClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsTransferClass::clsTransferClass() : PromptModuleObject({text(QStringLiteral("DefaultExt"))}) {}

}  // namespace flowcore
