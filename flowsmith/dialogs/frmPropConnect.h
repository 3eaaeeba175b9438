#pragma once

#include "ModuleDialogBase.h"

class QComboBox;

// The start module: the one link where every answered call begins. It has
// no name field and watches no change: OK compares the selection with the
// one shown at load.
class frmPropConnect : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropConnect(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;
  void cmdOk_Click() override;

 private:
  QComboBox* m_cboCurrModule = nullptr;
};
