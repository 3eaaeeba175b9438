#pragma once

#include "ModuleDialogBase.h"

class QPlainTextEdit;

// The e-mail module's dialog: its name, the message's addresses, subject,
// attachment and text, and where the call goes when sending succeeds or
// fails. The module's SMTP settings are left as they are.
class frmPropEMail : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropEMail(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;

 private:
  // Picks the attachment with the main window's file dialog; a cancel
  // leaves the field as it was.
  void cmdBrowse_Click();

  QLineEdit* txtTo = nullptr;
  QLineEdit* txtFrom = nullptr;
  QLineEdit* txtSubject = nullptr;
  QLineEdit* txtAttachment = nullptr;
  QPlainTextEdit* txtMessage = nullptr;
};
