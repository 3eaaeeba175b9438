#pragma once

#include "ModuleDialogBase.h"

class QPlainTextEdit;

// The condition module's dialog: its name, the condition text and where the
// call goes when the condition holds or not.
class frmPropCondition : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropCondition(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;

 private:
  QPlainTextEdit* txtCondition = nullptr;
};
