/*
 * Declares the play prompt module: replay count and pause as ptUnsignedByte numbers, plus the
 * NextModule link.
 */
#include "clsPlayClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsPlayClass::clsPlayClass()
    : PromptModuleObject({number(QStringLiteral("ReplayCount"), ptUnsignedByte),
                          number(QStringLiteral("PauseBetn"), ptUnsignedByte),
                          text(QStringLiteral("NextModule"))}) {}

}  // namespace flowcore
