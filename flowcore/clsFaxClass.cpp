/*
 * Declares the fax module's text properties: success and failure links, a file name and the fax
 * number.
 */
#include "clsFaxClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsFaxClass::clsFaxClass()
    : ModuleObject({text(QStringLiteral("OnSuccess")), text(QStringLiteral("OnFail")),
                    text(QStringLiteral("FileName")), text(QStringLiteral("FaxNumber"))}) {}

}  // namespace flowcore
