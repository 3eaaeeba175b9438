#pragma once

#include "flowsmith/shell/ScriptDialog.h"

class CommonDialog;
class QLineEdit;
class QListWidget;

namespace flowcore {
class clsCommon;
}

// The linked-scripts dialog ("Associate Script"): the other script files
// this script may continue in, held by the script's common module. Modeless;
// OK writes the list when it was changed. Its "&Wave Files" button opens the
// prompt-set dialog on the same module, which saves on its own.
class FrmCommon : public ScriptDialog {
  Q_OBJECT

 public:
  explicit FrmCommon(QWidget* owner);

  bool Popup(const Node& aobjModuleClass) override;

  void reject() override;

  // Whether OK wrote the dialog's list into the module (the prompt set may
  // have changed the module without it).
  bool scriptListSaved() const { return m_scriptListSaved; }

 private:
  void LoadScripts();
  void SaveScripts();

  void cmdBrowse_Click();
  void CmdAddScript_Click();
  void cmdDelete_Click();
  void cmdWaveFiles_Click();
  void cmdOk_Click();

  std::shared_ptr<flowcore::clsCommon> common() const;

  Node m_module;
  // The path chosen with Browse and not yet added.
  QString m_chosenPath;
  // The file last chosen in this window: Add does not forget it, so the
  // next Browse opens there.
  QString m_lastChosenFile;
  // The prompt-set dialog saved into the module during this opening.
  bool m_promptSetSaved = false;
  bool m_scriptListSaved = false;

  QListWidget* LstScripts = nullptr;
  QLineEdit* TxtScriptName = nullptr;
  CommonDialog* dlgCommonDialog = nullptr;
};
