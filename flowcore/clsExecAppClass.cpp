/*
 * Declares the run-application module's properties: success and failure links, a file name, a
 * command line and a run mode.
 */
#include "clsExecAppClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

// RunMode is declared as ptInteger16 with an empty text as its start value.
clsExecAppClass::clsExecAppClass()
    : ModuleObject({text(QStringLiteral("OnSuccess")),
                    text(QStringLiteral("OnFail")),
                    text(QStringLiteral("FileName")),
                    text(QStringLiteral("CommandLine")),
                    {QStringLiteral("RunMode"), ptInteger16, QVariant::fromValue(QString())}}) {}

}  // namespace flowcore
