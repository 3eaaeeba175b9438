/*
 * Declares the condition module's four text properties: a default extension, the condition, and
 * the success and failure links.
 */
#include "clsConditionClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsConditionClass::clsConditionClass()
    : ModuleObject({text(QStringLiteral("DefaultExt")), text(QStringLiteral("Condition")),
                    text(QStringLiteral("OnSuccess")), text(QStringLiteral("OnFail"))}) {}

}  // namespace flowcore
