/*
 * Declares the number-entry prompt module: length limits, timeout, beep flag, digit buffers and
 * its OnSuccess and OnTimeOut links.
 */
#include "clsNumberClass.h"

#include "PropertyTypeCode.h"

namespace flowcore {

// MinLength, MaxLength and TimeOut are declared as ptUnsignedByte numbers, and PlayBeep starts
// false.
clsNumberClass::clsNumberClass()
    : PromptModuleObject({number(QStringLiteral("MinLength"), ptUnsignedByte),
                          number(QStringLiteral("MaxLength"), ptUnsignedByte),
                          number(QStringLiteral("TimeOut"), ptUnsignedByte),
                          flag(QStringLiteral("PlayBeep"), false),
                          text(QStringLiteral("DigitBuffer")), text(QStringLiteral("OnSuccess")),
                          text(QStringLiteral("OnTimeOut")),
                          text(QStringLiteral("PreDefBuffer"))}) {}

}  // namespace flowcore
