#pragma once

#include "ModuleObject.h"

namespace flowcore {

// The run-program module: runs FileName with CommandLine in RunMode.
class clsExecAppClass : public ModuleObject {
 public:
  clsExecAppClass();

  // Declared as a 16-bit integer but starting as the empty string, which reads as 0.
  void setRunMode(qint16 intRunMode) { store(QStringLiteral("RunMode"), intRunMode); }
  qint16 RunMode() const {
    return ValueConversion::toLeadingNumber(readValue(QStringLiteral("RunMode")));
  }
  void setCommandLine(const QString& strCommandLine) {
    store(QStringLiteral("CommandLine"), strCommandLine);
  }
  QString CommandLine() const { return readText(QStringLiteral("CommandLine")); }
  void setFileName(const QString& strFileName) { store(QStringLiteral("FileName"), strFileName); }
  QString FileName() const { return readText(QStringLiteral("FileName")); }
  void setOnSuccess(const QString& strOnSuccess) {
    store(QStringLiteral("OnSuccess"), strOnSuccess);
  }
  QString OnSuccess() const { return readText(QStringLiteral("OnSuccess")); }
  void setOnFail(const QString& strOnFail) { store(QStringLiteral("OnFail"), strOnFail); }
  QString OnFail() const { return readText(QStringLiteral("OnFail")); }
};

}  // namespace flowcore
