#include "ModuleProperties.h"

#include "StepError.h"
#include "ValueConversion.h"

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
  return flowcore::ValueConversion::toLong(value(node, name));
}

bool ModuleProperties::flag(const flowcore::clsModules& node, const QString& name) {
  return flowcore::ValueConversion::toBoolean(value(node, name));
}

void ModuleProperties::set(const flowcore::clsModules& node, const QString& name,
                           const QVariant& value) {
  property(node, name).setValue(value);
}
