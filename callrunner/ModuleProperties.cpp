#include "ModuleProperties.h"

#include "StepError.h"
#include "flowcore/PropertyTypeCode.h"
#include "flowcore/ValueConversion.h"

namespace {

flowcore::VexaProperty& property(const flowcore::clsModules& node, const QString& name) {
  const auto module = node.getModule();
  if (!module)
    throw StepError(StepError::kObjectNotSet,
                    QStringLiteral("The module %1 has no module object").arg(node.ModuleName()));
  auto* item = module->Properties().find(name);
  if (!item)
    throw StepError(
        StepError::kNoSuchProperty,
        QStringLiteral("The module %1 has no property %2").arg(node.ModuleName(), name));
  return *item;
}

}  // namespace

QVariant ModuleProperties::value(const flowcore::clsModules& node, const QString& name) {
  return property(node, name).Value();
}

QString ModuleProperties::text(const flowcore::clsModules& node, const QString& name) {
  return flowcore::ValueConversion::toText(value(node, name));
}

qint32 ModuleProperties::number(const flowcore::clsModules& node, const QString& name) {
  // Read as the type the module's getter gives, so a hand-edited value out
  // of that type's range fails the step instead of being cut short. The
  // record length is declared a byte but read as a 16-bit integer.
  const flowcore::VexaProperty& item = property(node, name);
  if (name.compare(QLatin1String("RecordLen"), Qt::CaseInsensitive) == 0)
    return flowcore::ValueConversion::toShort(item.Value());
  switch (item.PropType()) {
    case flowcore::ptUnsignedByte:
      return flowcore::ValueConversion::toUnsignedByte(item.Value());
    case flowcore::ptInteger16:
      return flowcore::ValueConversion::toShort(item.Value());
    default:
      return flowcore::ValueConversion::toLong(item.Value());
  }
}

bool ModuleProperties::flag(const flowcore::clsModules& node, const QString& name) {
  return flowcore::ValueConversion::toBoolean(value(node, name));
}

void ModuleProperties::set(const flowcore::clsModules& node, const QString& name,
                           const QVariant& value) {
  property(node, name).setValue(value);
}
