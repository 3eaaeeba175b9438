#include "clsExecAppClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsExecAppClass::clsExecAppClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            text(QStringLiteral("OnSuccess")),
            text(QStringLiteral("OnFail")),
            text(QStringLiteral("FileName")),
            text(QStringLiteral("CommandLine")),
            {QStringLiteral("RunMode"), ptInteger16, QVariant::fromValue(QString())}};
        return declarations;
      }()) {}

}  // namespace flowcore
