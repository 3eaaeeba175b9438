/*
 * Stores the name, the declared type code and the value as given, with no conversion.
 */
#include "VexaProperty.h"

namespace flowcore {

VexaProperty::VexaProperty(const QString& name, quint8 propType, const QVariant& value)
    : name_(name), value_(value), propType_(propType) {}

}  // namespace flowcore
