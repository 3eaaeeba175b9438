#pragma once

#include <QStringList>

#include "flowsmith/shell/ScriptDialog.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace flowcore {
class clsCommon;
}

// The prompt-set dialog: the script-wide wave files that speak numbers and
// months and the beep, all held by the script's common module. It runs
// modal; Popup returns whether OK saved a change. The number and month
// paths are edited in working tables, one entry at a time through the combo
// boxes, and reach the module only on OK.
class frmWaveFile : public ScriptDialog {
  Q_OBJECT

 public:
  static constexpr int kNumberCount = 32;
  static constexpr int kMonthCount = 12;

  explicit frmWaveFile(QWidget* owner);

  bool Popup(const Node& aobjModuleClass) override;

  // The labels of the number list, in table order.
  static QStringList numberLabels();

 private:
  QGroupBox* buildNumberFrame();
  QGroupBox* buildMonthFrame();
  QGroupBox* buildBeepFrame();

  void FillPromptLists();
  void LoadPromptFiles();
  void SavePromptFiles();

  void showNumberEntry();
  void showMonthEntry();
  // Asks the shared file dialog for a wave file; a cancel leaves the field
  // and the changed flag as they were.
  void browseWaveFile(QLineEdit* field, bool freshRequest);
  void cmdOk_Click();

  std::shared_ptr<flowcore::clsCommon> common() const;

  Node m_module;
  QStringList m_numberFiles;
  QStringList m_monthFiles;

  QComboBox* cboNumber = nullptr;
  QLineEdit* txtWaveFile = nullptr;
  QComboBox* cboMonth = nullptr;
  QLineEdit* txtMonthFile = nullptr;
  QLineEdit* txtBeepFile = nullptr;
};
