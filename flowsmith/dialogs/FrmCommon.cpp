/*
 * Edits the list of script names held by a common module. Popup copies the names into the list box
 * and shows the dialog without waiting. Browse puts a picked file into the text field, Add moves
 * it into the list, and Delete removes the selected row. OK writes the copy back through
 * SaveScripts only when the changed flag is set. Cancel drops the copy, unless the wave-file
 * dialog has already saved into the module, in which case reject reports an accept.
 */
#include "FrmCommon.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "SharedFileDialog.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/script/clsModules.h"
#include "flowsmith/shell/CommonDialog.h"
#include "flowsmith/shell/DesignerServices.h"
#include "flowsmith/shell/frmAppMain.h"
#include "flowsmith/shell/modCommon.h"
#include "frmWaveFile.h"
#include "lineconf/clsGeneral.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* pushButton = new QPushButton(caption, parent);
  pushButton->setObjectName(QLatin1String(name));
  return pushButton;
}

}  // namespace

FrmCommon::FrmCommon(QWidget* owner) : ScriptDialog(owner) {
  setObjectName(QStringLiteral("FrmCommon"));
  dlgCommonDialog = new CommonDialog(this);
  auto* label = new QLabel(QStringLiteral("Scripts"), this);
  label->setObjectName(QStringLiteral("lblFileName"));
  LstScripts = new QListWidget(this);
  LstScripts->setObjectName(QStringLiteral("LstScripts"));
  LstScripts->setSelectionMode(QAbstractItemView::SingleSelection);
  TxtScriptName = new QLineEdit(this);
  TxtScriptName->setObjectName(QStringLiteral("TxtScriptName"));
  QPushButton* browse = button(this, "cmdBrowse", QStringLiteral("..."));
  QPushButton* add = button(this, "CmdAddScript", QStringLiteral("&Add"));
  QPushButton* remove = button(this, "cmdDelete", QStringLiteral("&Delete"));
  QPushButton* waveFiles = button(this, "cmdWaveFiles", QStringLiteral("&Wave Files"));
  QPushButton* ok = button(this, "cmdOk", QStringLiteral("&Ok"));
  QPushButton* cancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0, 1, 3);
  // The list spans rows 1 to 4 in columns 0 and 1, so Delete and Wave Files stack beside it.
  grid->addWidget(LstScripts, 1, 0, 4, 2);
  grid->addWidget(remove, 1, 2);
  grid->addWidget(waveFiles, 2, 2);
  grid->addWidget(TxtScriptName, 5, 0);
  grid->addWidget(browse, 5, 1);
  grid->addWidget(add, 5, 2);
  grid->addWidget(ok, 6, 1);
  grid->addWidget(cancel, 6, 2);
  grid->setColumnStretch(0, 1);
  TxtScriptName->setMinimumWidth(300);

  connect(browse, &QPushButton::clicked, this, &FrmCommon::cmdBrowse_Click);
  connect(add, &QPushButton::clicked, this, &FrmCommon::CmdAddScript_Click);
  connect(remove, &QPushButton::clicked, this, &FrmCommon::cmdDelete_Click);
  connect(waveFiles, &QPushButton::clicked, this, &FrmCommon::cmdWaveFiles_Click);
  connect(ok, &QPushButton::clicked, this, &FrmCommon::cmdOk_Click);
  connect(cancel, &QPushButton::clicked, this, &FrmCommon::reject);
}

// Null when no node is set or its module is not a clsCommon. Both LoadScripts and SaveScripts then
// return without touching anything.
std::shared_ptr<flowcore::clsCommon> FrmCommon::common() const {
  return m_module ? std::dynamic_pointer_cast<flowcore::clsCommon>(m_module->getModule()) : nullptr;
}

bool FrmCommon::Popup(const Node& aobjModuleClass) {
  m_module = aobjModuleClass;
  modCommon::SetDialogIcon(this);
  setWindowTitle(QStringLiteral("Associate Script"));
  LoadScripts();
  setChanged(false);
  show();
  // show() does not wait, so this false says nothing about the outcome. The edit ends later
  // through accept or reject.
  return false;
}

void FrmCommon::LoadScripts() {
  LstScripts->clear();
  const auto module = common();
  if (!module) return;
  // Script names are read by index from 1 up to ScriptCount.
  for (qint16 i = 1; i <= module->ScriptCount(); ++i) LstScripts->addItem(module->ScriptName(i));
}

// The module is emptied by removing its first name until none remain. The rows are then added in
// list order, so the module ends up with the list's order.
void FrmCommon::SaveScripts() {
  const auto module = common();
  if (!module) return;
  while (module->ScriptCount() > 0) module->RemoveScript(module->ScriptName(1));
  // AddScript drops a name the list already holds (letter case ignored).
  for (int row = 0; row < LstScripts->count(); ++row)
    module->AddScript(LstScripts->item(row)->text());
}

void FrmCommon::cmdBrowse_Click() {
  const QString extension = lineconf::clsGeneral::ScriptExtension();
  dlgCommonDialog->DialogTitle = QStringLiteral("Open Quorvel IVR Script ");
  dlgCommonDialog->CancelError = false;
  dlgCommonDialog->Filter = QStringLiteral("Quorvel IVR Script (*.%1) |*.%1").arg(extension);
  dlgCommonDialog->Flags = SharedFileDialog::kMustExistExplorer;
  // The dialog opens on the file last chosen in this window.
  dlgCommonDialog->FileName = m_lastChosenFile;
  dlgCommonDialog->ShowOpen(this);
  if (!dlgCommonDialog->FileName.isEmpty()) {
    m_chosenPath = dlgCommonDialog->FileName;
    m_lastChosenFile = m_chosenPath;
  }
  // After a cancel, m_chosenPath keeps any earlier choice that was not yet added. The field is
  // reset to it, which discards any text typed into the field.
  TxtScriptName->setText(m_chosenPath);
}

// Only a path chosen with Browse is added (the field may then be edited);
// a blank field adds no empty entry.
void FrmCommon::CmdAddScript_Click() {
  // Both the browsed path and the field must be non-blank. The field's text is what gets added,
  // and both are then cleared, so the next Add needs a new Browse.
  if (m_chosenPath.trimmed().isEmpty() || TxtScriptName->text().trimmed().isEmpty()) return;
  LstScripts->addItem(TxtScriptName->text());
  TxtScriptName->clear();
  m_chosenPath.clear();
  setChanged(true);
}

void FrmCommon::cmdDelete_Click() {
  QListWidgetItem* selected = LstScripts->currentItem();
  // currentItem can stay set after the selection is cleared, so the item must also be selected.
  if (!selected || !selected->isSelected()) {
    DesignerServices::messages().show(this, QMessageBox::NoIcon, frmAppMain::programTitle(),
                                      QStringLiteral("Select script"), QMessageBox::Ok);
    return;
  }
  // Deleting a QListWidgetItem also removes it from its list widget.
  delete selected;
  setChanged(true);
}

void FrmCommon::cmdWaveFiles_Click() {
  auto* promptSet = new frmWaveFile(this);
  // A true result from the prompt-set dialog's Popup is taken to mean it wrote into the module.
  // That makes this dialog count as changed and makes reject report an accept.
  if (promptSet->Popup(m_module)) {
    m_promptSetSaved = true;
    setChanged(true);
  }
}

void FrmCommon::cmdOk_Click() {
  // Without changes, OK writes nothing and scriptListSaved stays false.
  if (changed()) {
    SaveScripts();
    m_scriptListSaved = true;
  }
  accept();
}

// Cancel and the close box drop the list's edits. When the prompt-set
// dialog has already written into the module, the opener is still told the
// script changed, so those prompt files are not lost unsaved.
void FrmCommon::reject() {
  if (!m_promptSetSaved) {
    ScriptDialog::reject();
    return;
  }
  // The changed flag is set before accepting, so the completion reports a modification even though
  // the list edits are dropped.
  setChanged(true);
  ScriptDialog::accept();
}
