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
#include "flowcore/modules/VexaModuleType.h"
#include "flowsmith/shell/CommonDialog.h"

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
  connect(txtMessage, &QPlainTextEdit::textChanged, this, [this] { setChanged(true); });

  int row = FormRows::add(grid, 1, QStringLiteral("To"), txtTo);
  row = FormRows::add(grid, row, QStringLiteral("From"), txtFrom);
  row = FormRows::add(grid, row, QStringLiteral("Subject"), txtSubject);
  row = FormRows::add(grid, row, QStringLiteral("Attachment"), txtAttachment, browse);
  row = FormRows::add(grid, row, QStringLiteral("Message"), txtMessage);
  row = FormRows::add(grid, row, QStringLiteral("On Success goto"),
                      createLinkList(QStringLiteral("cboSuccess"), QStringLiteral("OnSuccess")));
  FormRows::add(grid, row, QStringLiteral("On Fail goto"),
                createLinkList(QStringLiteral("cboFail"), QStringLiteral("OnFail")));
  layout->addLayout(grid);
  layout->addLayout(createButtons());
}

void frmPropEMail::LoadProperties() {
  loadModuleName();
  loadLinkLists();
  txtTo->setText(textProperty(QStringLiteral("SendTo")));
  txtFrom->setText(textProperty(QStringLiteral("MailFrom")));
  txtSubject->setText(textProperty(QStringLiteral("Subject")));
  txtAttachment->setText(textProperty(QStringLiteral("Attachment")));
  txtMessage->setPlainText(textProperty(QStringLiteral("Message")));
}

void frmPropEMail::SaveProperties() {
  clearLinkRow();
  saveModuleName();
  saveLinkLists();
  setTextProperty(QStringLiteral("SendTo"), txtTo->text());
  setTextProperty(QStringLiteral("MailFrom"), txtFrom->text());
  setTextProperty(QStringLiteral("Subject"), txtSubject->text());
  setTextProperty(QStringLiteral("Attachment"), txtAttachment->text());
  setTextProperty(QStringLiteral("Message"), txtMessage->toPlainText());
}

void frmPropEMail::cmdBrowse_Click() {
  CommonDialog& dialog = SharedFileDialog::of(this);
  dialog.Flags = SharedFileDialog::kMustExistExplorer;
  dialog.Filter = QStringLiteral("All Files (*)|*");
  dialog.FilterIndex = 1;
  dialog.ShowOpen(this);
  if (!dialog.FileName.isEmpty()) txtAttachment->setText(dialog.FileName);
}
