#pragma once

#include <QList>

#include "ModuleDialogBase.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTabBar;

// The number-input module: name, prompt, beep, the least and greatest
// number of digits, the time-out, a predefined number, and where to go on
// success and on time-out, on two pages.
class frmPropNumber : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropNumber(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;
  bool ValidateInput() override;

 private:
  QWidget* buildPlayPage();
  QWidget* buildFlowPage();
  QWidget* linkRow(const QString& caption, const QString& listName, const QString& property,
                   QWidget* parent);

  QTabBar* m_tabs = nullptr;
  QList<QWidget*> m_pages;
  QCheckBox* m_chkPlayBeep = nullptr;
  QLineEdit* m_txtPreDefBuffer = nullptr;
  QSpinBox* m_txtMinDigits = nullptr;
  QSpinBox* m_txtMaxDigits = nullptr;
  QSpinBox* m_txtTimeOut = nullptr;
};
