/*
 * Gives typed access to the send-fax bag: FileName has a setter and a getter, while FaxNumber and
 * the two links have only getters, each converting the stored value to text.
 */
#pragma once

#include "ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The send-fax module: sends FileName to FaxNumber.
class clsFaxClass : public ModuleObject {
 public:
  clsFaxClass();

  QString FaxNumber() const { return readText(ModuleProperty::FaxNumber); }
  void setFileName(const QString& strFileName) { store(ModuleProperty::FileName, strFileName); }
  QString FileName() const { return readText(ModuleProperty::FileName); }
  QString OnSuccess() const { return readText(ModuleProperty::OnSuccess); }
  QString OnFail() const { return readText(ModuleProperty::OnFail); }
};

}  // namespace flowcore
