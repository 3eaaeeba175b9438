/*
 * Lays out the condition module's dialog in a grid: symbol and name, the condition text, and link
 * lists for success and failure. LoadProperties fills these controls from the module, and
 * SaveProperties writes them back, clearing the module's link-matrix row before the lists record
 * their links.
 */
#include "frmPropCondition.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "FormRows.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"

using Property = flowcore::ModuleProperty;

frmPropCondition::frmPropCondition(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropCondition"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(createSymbol(flowcore::mtCondition), 0, 0);
  grid->addWidget(createNameField(), 0, 1, 1, 2);
  txtCondition = FormRows::multiLine(this, QStringLiteral("txtCondition"), true);
  // This multi-line field comes from FormRows rather than a create* helper, so its edits are wired
  // to the changed flag here.
  connect(txtCondition, &QPlainTextEdit::textChanged, this, [this] { setChanged(true); });
  // The returned row is the next free one, so each add continues where the previous call stopped.
  int row = FormRows::add(grid, 1, QStringLiteral("Condition"), txtCondition);
  row = FormRows::add(grid, row, QStringLiteral("On Success goto"),
                      createLinkList(QStringLiteral("cboSuccess"), Property::OnSuccess));
  FormRows::add(grid, row, QStringLiteral("On Fail goto"),
                createLinkList(QStringLiteral("cboFail"), Property::OnFail));
  layout->addLayout(grid);
  layout->addLayout(createButtons());
}

void frmPropCondition::LoadProperties() {
  loadModuleName();
  loadLinkLists();
  txtCondition->setPlainText(textProperty(Property::Condition));
}

void frmPropCondition::SaveProperties() {
  // Clearing first drops links that neither list names any more before saveLinkLists writes a 1
  // for each current one.
  clearLinkRow();
  saveModuleName();
  saveLinkLists();
  setTextProperty(Property::Condition, txtCondition->toPlainText());
}
