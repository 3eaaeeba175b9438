/*
 * Declares the timeout prompt module with a single NextModule link.
 */
#include "clsTimeOut.h"

#include "PropertyTypeCode.h"

namespace flowcore {

clsTimeOut::clsTimeOut() : PromptModuleObject({text(QStringLiteral("NextModule"))}) {}

}  // namespace flowcore
