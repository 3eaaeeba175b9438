#pragma once

#include "ModuleDialogBase.h"

// The run-program module's dialog: its name, the program and its
// arguments, the run mode and where the call goes when the program starts
// or fails to.
class FrmExecutable : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit FrmExecutable(QWidget* owner);

 protected:
  void FillModuleLists() override;
  void LoadProperties() override;
  void SaveProperties() override;

 private:
  int storedRunMode() const;
  // Picks the program with the main window's file dialog; a cancel leaves
  // the field as it was.
  void cmdBrowse_Click();

  QLineEdit* TxtFileName = nullptr;
  QLineEdit* txtArguments = nullptr;
  QComboBox* cboRunMode = nullptr;
};
