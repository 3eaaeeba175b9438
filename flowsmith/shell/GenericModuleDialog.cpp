/*
 * A fallback module dialog with a name field plus OK and Cancel. Both Popup forms ignore their
 * second argument and go to load, which keeps the node and canvas and fills the field. onOk checks
 * a visible name against the canvas before writing it to the node and accepting.
 */
#include "GenericModuleDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "flowcore/script/clsModules.h"
#include "modCommon.h"

GenericModuleDialog::GenericModuleDialog(QWidget* owner) : ModuleDialog(owner) {
  setObjectName(QStringLiteral("GenericModuleDialog"));
  auto* layout = new QVBoxLayout(this);
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("txtModuleName"));
  layout->addWidget(m_name);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("cmdOk"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  layout->addWidget(buttons);
  connect(ok, &QPushButton::clicked, this, &GenericModuleDialog::onOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_name, &QLineEdit::textChanged, this, [this] { setChanged(true); });
}

void GenericModuleDialog::Popup(const Node& aobjModuleClass, clsDrawLine*,
                                frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) {
  load(aobjModuleClass, aofrmScriptViewer, aintIndex);
}

void GenericModuleDialog::Popup(const Node& aobjModuleClass, const Node&,
                                frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) {
  load(aobjModuleClass, aofrmScriptViewer, aintIndex);
}

void GenericModuleDialog::load(const Node& node, frmScriptViewer* canvas, qint16 index) {
  m_node = node;
  m_canvas = canvas;
  setIndex(index);
  modCommon::SetDialogIcon(this);
  // A null node counts as mtNothing, so the field stays visible with an empty name.
  const int kind = node ? node->ModuleType() : flowcore::mtNothing;
  m_name->setVisible(kind != flowcore::mtConnected && kind != flowcore::mtTerminate);
  m_name->setText(node ? node->ModuleName() : QString());
  // setText above fires textChanged, which marks the dialog changed; clearing it here makes an
  // unedited dialog report no change.
  setChanged(false);
  setWindowTitle(m_name->text());
  show();
}

void GenericModuleDialog::onOk() {
  // A hidden field means a start or end module, whose name is neither checked nor written.
  const bool named = !m_name->isHidden();
  // Returning without accept keeps the dialog open; with no canvas the check is skipped.
  if (named && m_canvas && !modCommon::ValidateModuleName(m_node, *m_canvas, m_name->text()))
    return;
  // An unchanged OK leaves the node untouched. accept then reports the changed flag through
  // CompleteEdit.
  if (changed() && named && m_node) m_node->setModuleName(m_name->text());
  accept();
}
