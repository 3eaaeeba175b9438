/*
 * Builds the model's exception, keeping its Kind beside the UTF-8 message text.
 */
#include "FlowcoreError.h"

namespace flowcore {

FlowcoreError::FlowcoreError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind) {}

}  // namespace flowcore
