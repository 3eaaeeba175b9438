/*
 * Builds the e-mail module's form as a grid of labelled rows, loads each field from the module's
 * text properties and writes them back on save. The constructor creates every field before
 * LoadProperties runs, because loading writes straight into those pointers. The attachment path
 * can be typed or picked through cmdBrowse_Click, which goes through the shared file dialog.
 */
#include "frmPropEMail.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "FormRows.h"
#include "SharedFileDialog.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowsmith/shell/CommonDialog.h"

using Property = flowcore::ModuleProperty;

frmPropEMail::frmPropEMail(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropEMail"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(createSymbol(flowcore::mtEmailClass), 0, 0);
  grid->addWidget(createNameField(), 0, 1, 1, 2);
  txtTo = createTextField(QStringLiteral("txtTo"));
  txtFrom = createTextField(QStringLiteral("txtFrom"));
  txtSubject = createTextField(QStringLiteral("txtSubject"));
  txtAttachment = createTextField(QStringLiteral("txtAttachment"));
  QPushButton* browse = FormRows::button(this, QStringLiteral("cmdBrowse"), QStringLiteral("..."));
  connect(browse, &QPushButton::clicked, this, &frmPropEMail::cmdBrowse_Click);
  txtMessage = FormRows::multiLine(this, QStringLiteral("txtMessage"), false);
  // The message box comes from FormRows::multiLine, and this connection makes any edit in it mark
  // the module as changed.
  connect(txtMessage, &QPlainTextEdit::textChanged, this, [this] { setChanged(true); });

  // Row 0 holds the symbol and the name field, so the form rows start at 1; each add hands back
  // the row to use next, which keeps the rows in this order without fixed numbers.
  int row = FormRows::add(grid, 1, QStringLiteral("To"), txtTo);
  row = FormRows::add(grid, row, QStringLiteral("From"), txtFrom);
  row = FormRows::add(grid, row, QStringLiteral("Subject"), txtSubject);
  // The browse button is passed as the row's extra widget, so it sits beside the attachment field.
  row = FormRows::add(grid, row, QStringLiteral("Attachment"), txtAttachment, browse);
  row = FormRows::add(grid, row, QStringLiteral("Message"), txtMessage);
  row = FormRows::add(grid, row, QStringLiteral("On Success goto"),
                      createLinkList(QStringLiteral("cboSuccess"), Property::OnSuccess));
  FormRows::add(grid, row, QStringLiteral("On Fail goto"),
                createLinkList(QStringLiteral("cboFail"), Property::OnFail));
  layout->addLayout(grid);
  layout->addLayout(createButtons());
}

void frmPropEMail::LoadProperties() {
  loadModuleName();
  loadLinkLists();
  txtTo->setText(textProperty(Property::SendTo));
  txtFrom->setText(textProperty(Property::MailFrom));
  txtSubject->setText(textProperty(Property::Subject));
  txtAttachment->setText(textProperty(Property::Attachment));
  txtMessage->setPlainText(textProperty(Property::Message));
}

// The save starts with clearLinkRow, then the name and link lists, then the five text fields, each
// written from its widget as shown.
void frmPropEMail::SaveProperties() {
  clearLinkRow();
  saveModuleName();
  saveLinkLists();
  setTextProperty(Property::SendTo, txtTo->text());
  setTextProperty(Property::MailFrom, txtFrom->text());
  setTextProperty(Property::Subject, txtSubject->text());
  setTextProperty(Property::Attachment, txtAttachment->text());
  setTextProperty(Property::Message, txtMessage->toPlainText());
}

void frmPropEMail::cmdBrowse_Click() {
  CommonDialog& dialog = SharedFileDialog::of(this);
  // The dialog comes from SharedFileDialog::of and is not made here, so this call sets its flags,
  // filter and filter index before showing it.
  dialog.Flags = SharedFileDialog::kMustExistExplorer;
  dialog.Filter = QStringLiteral("All Files (*)|*");
  dialog.FilterIndex = 1;
  dialog.ShowOpen(this);
  if (!dialog.FileName.isEmpty()) txtAttachment->setText(dialog.FileName);
}
