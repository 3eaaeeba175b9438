#pragma once

#include "ModuleObject.h"

namespace flowcore {

// The send-fax module: sends FileName to FaxNumber.
class clsFaxClass : public ModuleObject {
 public:
  clsFaxClass();

  void setFaxNumber(const QString& strFaxNumber) {
    store(QStringLiteral("FaxNumber"), strFaxNumber);
  }
  QString FaxNumber() const { return readText(QStringLiteral("FaxNumber")); }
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
