#include "FrmScripts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "FormRows.h"
#include "FrmCommon.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/script/clsModules.h"

using Property = flowcore::ModuleProperty;

FrmScripts::FrmScripts(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("FrmScripts"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(createSymbol(flowcore::mtOpenScript), 0, 0);
  grid->addWidget(createNameField(), 0, 1, 1, 2);
  auto* label = new QLabel(QStringLiteral("Scripts"), this);
  label->setObjectName(QStringLiteral("LblScripts"));
  cboScripts = new QComboBox(this);
  cboScripts->setObjectName(QStringLiteral("cboScripts"));
  cboScripts->setMinimumWidth(280);
  connect(cboScripts, &QComboBox::currentIndexChanged, this, [this] { setChanged(true); });
  connect(cboScripts, &QComboBox::activated, this, [this] { setChanged(true); });
  QPushButton* addNew =
      FormRows::button(this, QStringLiteral("CmdAddNew"), QStringLiteral("&Add New"));
  connect(addNew, &QPushButton::clicked, this, &FrmScripts::CmdAddNew_Click);
  grid->addWidget(label, 1, 0);
  grid->addWidget(cboScripts, 1, 1);
  grid->addWidget(addNew, 1, 2);
  layout->addLayout(grid);
  layout->addLayout(createButtons());
}

void FrmScripts::Popup(const Node& aobjModuleClass, const Node& aobjCommonModule,
                       frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) {
  m_commonModule = aobjCommonModule;
  loadWindow(aobjModuleClass, nullptr, aofrmScriptViewer, aintIndex);
}

// The linked scripts of the common module; the entry equal to the module's
// script (letter case counts) is remembered for loading.
void FrmScripts::FillModuleLists() {
  m_rememberedEntry = -1;
  cboScripts->clear();
  const auto common =
      m_commonModule ? std::dynamic_pointer_cast<flowcore::clsCommon>(m_commonModule->getModule())
                     : nullptr;
  if (!common) return;
  const QString current = textProperty(Property::ScriptName);
  for (qint16 i = 1; i <= common->ScriptCount(); ++i) {
    cboScripts->addItem(common->ScriptName(i));
    if (m_rememberedEntry < 0 && common->ScriptName(i) == current)
      m_rememberedEntry = cboScripts->count() - 1;
  }
  cboScripts->setCurrentIndex(-1);
}

void FrmScripts::LoadProperties() {
  loadModuleName();
  cboScripts->setCurrentIndex(m_rememberedEntry);
}

void FrmScripts::SaveProperties() {
  saveModuleName();
  setTextProperty(Property::ScriptName,
                  cboScripts->currentIndex() >= 0 ? cboScripts->currentText() : QString());
}

// The linked-scripts dialog is owned like this one (by the main window),
// so that disabling this window leaves it usable.
void FrmScripts::CmdAddNew_Click() {
  auto* linked = new FrmCommon(parentWidget());
  mofrmCommon = linked;
  // Only a saved list is offered anew (the choice then starts empty); prompt
  // files saved from the linked-scripts dialog leave the list and the choice.
  connect(linked, &ScriptDialog::CompleteEdit, this, [this, linked](bool modified) {
    setEnabled(true);
    if (modified && linked->scriptListSaved()) FillModuleLists();
  });
  setEnabled(false);
  mofrmCommon->Popup(m_commonModule);
}
