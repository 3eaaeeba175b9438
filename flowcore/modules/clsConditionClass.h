#pragma once

#include "ModuleObject.h"

namespace flowcore {

// The condition module: checks Condition and branches on the outcome.
class clsConditionClass : public ModuleObject {
 public:
  clsConditionClass();

  void setCondition(const QString& strCondition) {
    store(QStringLiteral("Condition"), strCondition);
  }
  QString Condition() const { return readText(QStringLiteral("Condition")); }
  void setOnSuccess(const QString& strOnSuccess) {
    store(QStringLiteral("OnSuccess"), strOnSuccess);
  }
  QString OnSuccess() const { return readText(QStringLiteral("OnSuccess")); }
  void setOnFail(const QString& strOnFail) { store(QStringLiteral("OnFail"), strOnFail); }
  QString OnFail() const { return readText(QStringLiteral("OnFail")); }
  void setDefaultExt(const QString& strDefaultExt) {
    store(QStringLiteral("DefaultExt"), strDefaultExt);
  }
  QString DefaultExt() const { return readText(QStringLiteral("DefaultExt")); }
};

}  // namespace flowcore
