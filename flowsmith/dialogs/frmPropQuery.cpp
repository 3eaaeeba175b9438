/*
 * Builds the query module's form as labelled grid rows: the query text, the connection string with
 * its builder button, and three link lists. Load and save move the query and connection string as
 * text properties. cmdBrowse_Click runs ConnectionStringBuilder modally and copies its result into
 * the field.
 */
#include "frmPropQuery.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ConnectionStringBuilder.h"
#include "FormRows.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"

using Property = flowcore::ModuleProperty;

frmPropQuery::frmPropQuery(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropQuery"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(createSymbol(flowcore::mtQueryClass), 0, 0);
  grid->addWidget(createNameField(), 0, 1, 1, 2);
  txtQuery = FormRows::multiLine(this, QStringLiteral("txtQuery"), false);
  // The query box comes from FormRows::multiLine, so its textChanged is connected here to mark the
  // module as changed.
  connect(txtQuery, &QPlainTextEdit::textChanged, this, [this] { setChanged(true); });
  txtConString = createTextField(QStringLiteral("txtConString"));
  // A minimum width of 280 gives the connection-string field room beside its browse button.
  txtConString->setMinimumWidth(280);
  QPushButton* browse = FormRows::button(this, QStringLiteral("cmdBrowse"), QStringLiteral("..."));
  connect(browse, &QPushButton::clicked, this, &frmPropQuery::cmdBrowse_Click);

  int row = FormRows::add(grid, 1, QStringLiteral("Query"), txtQuery);
  row = FormRows::add(grid, row, QStringLiteral("Connection String"), txtConString, browse);
  row = FormRows::add(grid, row, QStringLiteral("On Success goto"),
                      createLinkList(QStringLiteral("cboSuccess"), Property::OnSuccess));
  row = FormRows::add(grid, row, QStringLiteral("On Fail goto"),
                      createLinkList(QStringLiteral("cboFail"), Property::OnFail));
  // The third link, OnNoRecord, is separate from OnFail, so a query that finds nothing can lead
  // somewhere other than a failed query.
  FormRows::add(grid, row, QStringLiteral("On No Record goto"),
                createLinkList(QStringLiteral("cboNoRecord"), Property::OnNoRecord));
  layout->addLayout(grid);
  layout->addLayout(createButtons());
}

void frmPropQuery::LoadProperties() {
  loadModuleName();
  loadLinkLists();
  txtQuery->setPlainText(textProperty(Property::QueryString));
  txtConString->setText(textProperty(Property::ConnectionString));
}

void frmPropQuery::SaveProperties() {
  clearLinkRow();
  saveModuleName();
  saveLinkLists();
  setTextProperty(Property::ConnectionString, txtConString->text());
  setTextProperty(Property::QueryString, txtQuery->toPlainText());
}

void frmPropQuery::cmdBrowse_Click() {
  ConnectionStringBuilder builder(this);
  // The builder is a local object, so it is gone once this method returns; only the string taken
  // on Accepted stays.
  if (builder.exec() != QDialog::Accepted) return;
  txtConString->setText(builder.connectionString());
}
