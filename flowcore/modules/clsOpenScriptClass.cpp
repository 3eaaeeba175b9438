#include "clsOpenScriptClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsOpenScriptClass::clsOpenScriptClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{text(QStringLiteral("ScriptName"))};
        return declarations;
      }()) {}

}  // namespace flowcore
