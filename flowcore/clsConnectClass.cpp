/*
 * Declares the starting module's only property, the NextModule text link.
 */
#include "clsConnectClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsConnectClass::clsConnectClass() : ModuleObject({text(QStringLiteral("NextModule"))}) {}

}  // namespace flowcore
