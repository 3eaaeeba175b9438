#pragma once

#include "PromptModuleObject.h"

namespace flowcore {

// The time-out handling module: a prompt, then on to the next module.
class clsTimeOut : public PromptModuleObject {
 public:
  clsTimeOut();

  void setNextModule(const QString& strNextModule) {
    store(QStringLiteral("NextModule"), strNextModule);
  }
  QString NextModule() const { return readText(QStringLiteral("NextModule")); }
};

}  // namespace flowcore
