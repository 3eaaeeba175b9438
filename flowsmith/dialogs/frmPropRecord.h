#pragma once

#include "ModuleDialogBase.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// The record module: name, prompt, a beep after it, the longest recording
// in seconds, whether a key press ends it, and the module that follows.
class frmPropRecord : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropRecord(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;

 private:
  QCheckBox* m_chkPlayBeep = nullptr;
  QSpinBox* m_txtRecordLen = nullptr;
  QCheckBox* m_chkStopRecordOnDigit = nullptr;
  QComboBox* m_cboNext = nullptr;
};
