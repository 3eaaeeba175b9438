#pragma once

#include <QList>

#include "ModuleDialogBase.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabBar;

// The digit-menu module: name, prompt, beep, time-out, and one link per
// key (0 to 9, star, hash) plus one for the time-out, on two pages.
class frmPropDigit : public ModuleDialogBase {
  Q_OBJECT

 public:
  explicit frmPropDigit(QWidget* owner);

 protected:
  void LoadProperties() override;
  void SaveProperties() override;

 private:
  // The link property of list k of cboFlow.
  static QString flowProperty(int k);
  QWidget* buildPlayPage();
  QWidget* buildFlowPage();

  QTabBar* m_tabs = nullptr;
  QList<QWidget*> m_pages;
  QCheckBox* m_chkPlayBeep = nullptr;
  QSpinBox* m_txtTimeOut = nullptr;
};
