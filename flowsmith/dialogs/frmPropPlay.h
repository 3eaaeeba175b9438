#pragma once

#include "ModuleDialogBase.h"

class QComboBox;
class QSpinBox;

// The play-message module: name, prompt, how often it is played and the
// pause after each play, and the module that follows.
class frmPropPlay : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropPlay(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;

 private:
  QComboBox* m_cboNext = nullptr;
  QSpinBox* m_txtReplayCount = nullptr;
  QSpinBox* m_txtPauseBetn = nullptr;
};
