/*
 * Reaches a module node's properties by name through the node's module object and its property
 * list. require and find do the same lookup: require throws when the module object or the property
 * is missing, while find answers nullptr. The required readers build on require, and the
 * defaulting readers and trySet build on find, so which kind of failure a caller sees depends only
 * on the form it calls.
 */
#include "PropertyReader.h"

#include "flowcore/FlowcoreError.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"
#include "flowcore/properties/ValueConversion.h"
#include "clsModules.h"

namespace flowcore {

VexaProperty& PropertyReader::require(const clsModules& node, const QString& name) {
  const auto module = node.getModule();
  if (!module)
    throw FlowcoreError(
        FlowcoreError::Kind::MissingObject,
        QStringLiteral("The module %1 has no module object").arg(node.ModuleName()));
  VexaProperty* property = module->Properties().find(name);
  if (!property)
    throw FlowcoreError(
        FlowcoreError::Kind::MissingProperty,
        QStringLiteral("The module %1 has no property %2").arg(node.ModuleName(), name));
  return *property;
}

VexaProperty* PropertyReader::find(const clsModules& node, const QString& name) {
  const auto module = node.getModule();
  return module ? module->Properties().find(name) : nullptr;
}

QString PropertyReader::text(const clsModules& node, const QString& name) {
  return read(node, name, ValueConversion::toText);
}

bool PropertyReader::flag(const clsModules& node, const QString& name) {
  return read(node, name, ValueConversion::toBoolean);
}

qint32 PropertyReader::number(const clsModules& node, const QString& name) {
  // A missing property throws here, before any conversion is tried.
  const VexaProperty& property = require(node, name);
  // The record length is declared a byte but its getter gives a 16-bit integer.
  if (name.compare(ModuleProperty::RecordLen, Qt::CaseInsensitive) == 0)
    return ValueConversion::toShort(property.Value());
  // Unsigned bytes and 16-bit integers are converted at their own width; every other type is read
  // as a 32-bit integer.
  switch (property.PropType()) {
    case ptUnsignedByte:
      return ValueConversion::toUnsignedByte(property.Value());
    case ptInteger16:
      return ValueConversion::toShort(property.Value());
    default:
      return ValueConversion::toLong(property.Value());
  }
}

void PropertyReader::set(const clsModules& node, const QString& name, const QVariant& value) {
  // The value is handed to setValue as given; no conversion happens here.
  require(node, name).setValue(value);
}

QString PropertyReader::textOr(const clsModules& node, const QString& name,
                               const QString& fallback) {
  return readOr(node, name, ValueConversion::toText, fallback);
}

bool PropertyReader::flagOr(const clsModules& node, const QString& name, bool fallback) {
  return readOr(node, name, ValueConversion::toBoolean, fallback);
}

bool PropertyReader::trySet(const clsModules& node, const QString& name, const QVariant& value) {
  // Both a node without a module object and a kind without the property answer false, and nothing
  // is thrown.
  VexaProperty* property = find(node, name);
  if (!property) return false;
  property->setValue(value);
  return true;
}

}  // namespace flowcore
