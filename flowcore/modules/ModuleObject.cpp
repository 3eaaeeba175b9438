/*
 * Builds the declarations that module classes pass to the ModuleObject constructor, and fills the
 * bag from them so that the common tail is always added after every declared property.
 */
#include "ModuleObject.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

ModuleObject::Declaration ModuleObject::text(const QString& name) {
  return {name, ptString, QVariant::fromValue(QString())};
}

ModuleObject::Declaration ModuleObject::flag(const QString& name, bool start) {
  return {name, ptBoolean, QVariant::fromValue(start)};
}

ModuleObject::Declaration ModuleObject::number(const QString& name, int typeCode) {
  // Every numeric declaration starts as the 16-bit integer 0, whatever its type code; the getters
  // convert the value when it is read.
  return {name, typeCode, QVariant::fromValue<qint16>(0)};
}

ModuleObject::ModuleObject(const Declarations& ownProperties, const Declarations& beforeTail) {
  // This leaves room for both lists plus the four tail properties added below.
  bag_.reserve(static_cast<int>(ownProperties.size() + beforeTail.size()) + 4);
  for (const Declarations* list : {&ownProperties, &beforeTail})
    for (const Declaration& declaration : *list)
      bag_.AddProperty(declaration.name, declaration.typeCode, declaration.start);
  // The tail is added last, so each module's own properties keep their declared positions ahead of
  // it.
  bag_.AddProperty(ModuleProperty::Description, ptString, QVariant::fromValue(QString()));
  bag_.AddProperty(ModuleProperty::Top, ptInteger32, QVariant::fromValue<qint16>(0));
  bag_.AddProperty(ModuleProperty::Left, ptInteger32, QVariant::fromValue<qint16>(0));
  bag_.AddProperty(ModuleProperty::Compact, ptBoolean, QVariant::fromValue(true));
}

}  // namespace flowcore
