#pragma once

#include "PromptModuleObject.h"

namespace flowcore {

// The transfer module: plays its prompt and transfers the call to DefaultExt.
class clsTransferClass : public PromptModuleObject {
 public:
  clsTransferClass();

  void setDefaultExt(const QString& strDefaultExt) {
    store(QStringLiteral("DefaultExt"), strDefaultExt);
  }
  QString DefaultExt() const { return readText(QStringLiteral("DefaultExt")); }
};

}  // namespace flowcore
