/*
 * Declares the transfer prompt module, whose only own property, DefaultExt, is declared once in a
 * static list.
 */
#include "clsTransferClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsTransferClass::clsTransferClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{text(QStringLiteral("DefaultExt"))};
        return declarations;
      }()) {}

}  // namespace flowcore
