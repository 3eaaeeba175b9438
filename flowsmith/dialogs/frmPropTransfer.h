#pragma once

#include "ModuleDialogBase.h"

class QLineEdit;

// The transfer module: name, prompt and the extension the call is handed
// to. It links to no module, so saving leaves the box's row empty.
class frmPropTransfer : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropTransfer(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;

 private:
  QLineEdit* m_txtExtNo = nullptr;
};
