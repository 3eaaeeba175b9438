#pragma once

#include "ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The run-program module: runs FileName with CommandLine in RunMode.
class clsExecAppClass : public ModuleObject {
 public:
  clsExecAppClass();

  // Declared as a 16-bit integer but starting as the empty string, which reads as 0.
  void setRunMode(qint16 intRunMode) { store(ModuleProperty::RunMode, intRunMode); }
  qint16 RunMode() const {
    return ValueConversion::toLeadingNumber(readValue(ModuleProperty::RunMode));
  }
  void setCommandLine(const QString& strCommandLine) {
    store(ModuleProperty::CommandLine, strCommandLine);
  }
  QString CommandLine() const { return readText(ModuleProperty::CommandLine); }
  void setFileName(const QString& strFileName) { store(ModuleProperty::FileName, strFileName); }
  QString FileName() const { return readText(ModuleProperty::FileName); }
  QString OnSuccess() const { return readText(ModuleProperty::OnSuccess); }
  QString OnFail() const { return readText(ModuleProperty::OnFail); }
};

}  // namespace flowcore
