#pragma once

#include <QPointer>

#include "ModuleDialogBase.h"

class FrmCommon;

// The open-script module's dialog: its name and the linked script the call
// continues in. Only the script's linked scripts are offered; "&Add New"
// opens the linked-scripts dialog on the script's common module and offers
// the new list when that dialog saved.
class FrmScripts : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit FrmScripts(QWidget* owner);

  using ModuleDialogBase::Popup;
  void Popup(const Node& aobjModuleClass, const Node& aobjCommonModule,
             frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) override;

 protected:
  void FillModuleLists() override;
  void LoadProperties() override;
  void SaveProperties() override;

 private:
  void CmdAddNew_Click();

  Node m_commonModule;
  int m_rememberedEntry = -1;
  QComboBox* cboScripts = nullptr;
  QPointer<FrmCommon> mofrmCommon;
};
