/*
 * Declares the open-script module's only property, the ScriptName text.
 */
#include "clsOpenScriptClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsOpenScriptClass::clsOpenScriptClass() : ModuleObject({text(QStringLiteral("ScriptName"))}) {}

}  // namespace flowcore
