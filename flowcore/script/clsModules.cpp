/*
 * Keeps a module node's name and kind as two entries in its own property bag and attaches a module
 * object chosen by kind. ModuleName and ModuleType read those entries back through
 * ValueConversion, and initClass asks ModuleKinds for the kind's factory.
 */
#include "clsModules.h"

#include "flowcore/modules/ModuleKinds.h"
#include "flowcore/modules/ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"
#include "flowcore/properties/ValueConversion.h"

namespace flowcore {

clsModules::clsModules() {
  bag_.reserve(2);
  bag_.AddProperty(ModuleProperty::ModuleName, ptString, QVariant::fromValue(QString()));
  // The kind is held as a qint32 QVariant even though its declared code is ptUnsignedByte, and
  // tests read -1 back unchanged.
  bag_.AddProperty(ModuleProperty::ModuleType, ptUnsignedByte, QVariant::fromValue<qint32>(0));
}

void clsModules::setModuleName(const QString& strModuleName) {
  bag_.Item(ModuleProperty::ModuleName).setValue(strModuleName);
}

QString clsModules::ModuleName() const {
  return ValueConversion::toText(bag_.Item(ModuleProperty::ModuleName).Value());
}

void clsModules::setModuleType(VexaModuleType mtModuleType) {
  bag_.Item(ModuleProperty::ModuleType).setValue(QVariant::fromValue<qint32>(mtModuleType));
}

VexaModuleType clsModules::ModuleType() const {
  return static_cast<VexaModuleType>(
      ValueConversion::toLong(bag_.Item(ModuleProperty::ModuleType).Value()));
}

void clsModules::initClass(VexaModuleType mtModuleType) {
  setModuleType(mtModuleType);
  // A kind with no ModuleKinds entry yields nullptr here, and the object already held is kept
  // rather than cleared.
  if (auto module = createModuleObject(ModuleType())) module_ = std::move(module);
}

std::shared_ptr<ModuleObject> clsModules::createModuleObject(VexaModuleType kind) {
  const ModuleKind* described = ModuleKinds::find(kind);
  return described ? described->create() : nullptr;
}

}  // namespace flowcore
