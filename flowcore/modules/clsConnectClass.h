#pragma once

#include "ModuleObject.h"

namespace flowcore {

// The start-of-call module ("[Connected]"): where every call begins.
class clsConnectClass : public ModuleObject {
 public:
  clsConnectClass();

  void setNextModule(const QString& strNextModule) {
    store(QStringLiteral("NextModule"), strNextModule);
  }
  QString NextModule() const { return readText(QStringLiteral("NextModule")); }
};

}  // namespace flowcore
