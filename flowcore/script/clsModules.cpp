#include "clsModules.h"

#include "flowcore/properties/PropertyTypeCode.h"
#include "flowcore/properties/ValueConversion.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/modules/clsConditionClass.h"
#include "flowcore/modules/clsConnectClass.h"
#include "flowcore/modules/clsDigitClass.h"
#include "flowcore/modules/clsEmailClass.h"
#include "flowcore/modules/clsExecAppClass.h"
#include "flowcore/modules/clsFaxClass.h"
#include "flowcore/modules/clsNumberClass.h"
#include "flowcore/modules/clsOpenScriptClass.h"
#include "flowcore/modules/clsPlayClass.h"
#include "flowcore/modules/clsQueryClass.h"
#include "flowcore/modules/clsRecordClass.h"
#include "flowcore/modules/clsTerminateClass.h"
#include "flowcore/modules/clsTimeOut.h"
#include "flowcore/modules/clsTransferClass.h"

namespace flowcore {

clsModules::clsModules() {
  bag_.reserve(2);
  bag_.AddProperty(QStringLiteral("ModuleName"), ptString, QVariant::fromValue(QString()));
  bag_.AddProperty(QStringLiteral("ModuleType"), ptUnsignedByte, QVariant::fromValue<qint32>(0));
}

void clsModules::setModuleName(const QString& strModuleName) {
  bag_.Item(QStringLiteral("ModuleName")).setValue(strModuleName);
}

QString clsModules::ModuleName() const {
  return ValueConversion::toText(bag_.Item(QStringLiteral("ModuleName")).Value());
}

void clsModules::setModuleType(VexaModuleType mtModuleType) {
  bag_.Item(QStringLiteral("ModuleType")).setValue(QVariant::fromValue<qint32>(mtModuleType));
}

VexaModuleType clsModules::ModuleType() const {
  return static_cast<VexaModuleType>(
      ValueConversion::toLong(bag_.Item(QStringLiteral("ModuleType")).Value()));
}

void clsModules::initClass(VexaModuleType mtModuleType) {
  setModuleType(mtModuleType);
  if (auto module = createModuleObject(ModuleType())) module_ = std::move(module);
}

std::shared_ptr<ModuleObject> clsModules::createModuleObject(VexaModuleType kind) {
  switch (kind) {
    case mtTerminate:
      return std::make_shared<clsTerminateClass>();
    case mtConnected:
      return std::make_shared<clsConnectClass>();
    case mtTimeout:
      return std::make_shared<clsTimeOut>();
    case mtPlayClass:
      return std::make_shared<clsPlayClass>();
    case mtDigitClass:
      return std::make_shared<clsDigitClass>();
    case mtNumberClass:
      return std::make_shared<clsNumberClass>();
    case mtTransferClass:
      return std::make_shared<clsTransferClass>();
    case mtRecordClass:
      return std::make_shared<clsRecordClass>();
    case mtQueryClass:
      return std::make_shared<clsQueryClass>();
    case mtEmailClass:
      return std::make_shared<clsEmailClass>();
    case mtSendFax:
      return std::make_shared<clsFaxClass>();
    case mtExecuteApp:
      return std::make_shared<clsExecAppClass>();
    case mtOpenScript:
      return std::make_shared<clsOpenScriptClass>();
    case mtCondition:
      return std::make_shared<clsConditionClass>();
    case mtCommon:
      return std::make_shared<clsCommon>();
    default:
      return nullptr;
  }
}

}  // namespace flowcore
