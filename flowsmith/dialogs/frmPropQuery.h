#pragma once

#include "ModuleDialogBase.h"

class QPlainTextEdit;

// The database-query module's dialog: its name, the query, the connection
// string (typed, or built with "...") and where the call goes on success,
// on failure and when the query finds no record.
class frmPropQuery : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropQuery(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;

 private:
  // The builder's string replaces the field; a cancel leaves it.
  void cmdBrowse_Click();

  QPlainTextEdit* txtQuery = nullptr;
  QLineEdit* txtConString = nullptr;
};
