#pragma once

#include "ModuleDialogBase.h"

// The script's end module: only the prompt played before the call ends. It
// has no name field (the end module keeps its reserved name) and no link.
class frmPropEnd : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropEnd(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;
};
