/*
 * Edits the script-wide prompt files held by the script's clsCommon module: 32 number files, 12
 * month files and one beep file. Popup fills the combo boxes, copies the paths into m_numberFiles
 * and m_monthFiles, clears the changed flag and runs the dialog modally. While it is open, each
 * path field shows and updates the table entry at its combo box's current index. cmdOk_Click
 * writes the tables and the beep path back to the module only when something was changed, and
 * Cancel only rejects.
 */
#include "frmWaveFile.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "SharedFileDialog.h"
#include "flowcore/modules/clsCommon.h"
#include "flowcore/script/clsModules.h"
#include "flowsmith/shell/CommonDialog.h"
#include "flowsmith/shell/modCommon.h"

namespace {

// Gives each button a caption and an object name, which here are the names used in the dialog's
// code.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* pushButton = new QPushButton(caption, parent);
  pushButton->setObjectName(QLatin1String(name));
  return pushButton;
}

// The minimum width of 320 leaves room for long paths in all three path fields.
QLineEdit* pathField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QLatin1String(name));
  field->setMinimumWidth(320);
  return field;
}

// One frame row: a list label with its combo box, the path label with its
// field, the browse button and, when given, the play button.
QGroupBox* promptFrame(QWidget* parent, const QString& title, const QString& listLabel,
                       QComboBox* list, QLineEdit* field, QPushButton* browse, QPushButton* play) {
  auto* frame = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(frame);
  int row = 0;
  // With a list, the list takes row 0 and the path row moves to row 1. The play button then goes
  // in column 2 below the browse button.
  if (list) {
    grid->addWidget(new QLabel(listLabel, frame), row, 0);
    grid->addWidget(list, row++, 1, 1, 2);
  }
  // Without a list, listLabel captions the path field itself; the beep frame passes "Beep File"
  // this way.
  grid->addWidget(new QLabel(list ? QStringLiteral("Wave File") : listLabel, frame), row, 0);
  grid->addWidget(field, row, 1);
  grid->addWidget(browse, row++, 2);
  if (play) grid->addWidget(play, row, 2);
  return frame;
}

}  // namespace

frmWaveFile::frmWaveFile(QWidget* owner) : ScriptDialog(owner) {
  setObjectName(QStringLiteral("frmWaveFile"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(buildNumberFrame());
  layout->addWidget(buildMonthFrame());
  layout->addWidget(buildBeepFrame());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* ok = button(this, "cmdOk", QStringLiteral("&Ok"));
  QPushButton* cancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &frmWaveFile::cmdOk_Click);
  // Cancel rejects straight away, so neither the working tables nor the beep field reach the
  // module.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QGroupBox* frmWaveFile::buildNumberFrame() {
  cboNumber = new QComboBox(this);
  cboNumber->setObjectName(QStringLiteral("cboNumber"));
  txtWaveFile = pathField(this, "txtWaveFile");
  QPushButton* browse = button(this, "cmdBrowse", QStringLiteral("..."));
  QPushButton* play = button(this, "cmdPlayNumber", QStringLiteral("&Play"));
  // activated is emitted only for a choice made by the user, so setting the index in code does not
  // load an entry.
  connect(cboNumber, &QComboBox::activated, this, &frmWaveFile::showNumberEntry);
  connect(txtWaveFile, &QLineEdit::textChanged, this, [this](const QString& text) {
    const int entry = cboNumber->currentIndex();
    // Index -1 means no entry is chosen, so clearing or typing then stores nothing. When
    // showNumberEntry sets the text, this writes the same path back into its entry.
    if (entry >= 0) m_numberFiles[entry] = text;
  });
  connect(browse, &QPushButton::clicked, this, [this] { browseWaveFile(txtWaveFile, true); });
  // The path is trimmed before playing, so stray spaces around a typed path do not reach
  // PlayWaveFile.
  connect(play, &QPushButton::clicked, this,
          [this] { modCommon::PlayWaveFile(txtWaveFile->text().trimmed()); });
  return promptFrame(this, QStringLiteral("Numbers"), QStringLiteral("Number"), cboNumber,
                     txtWaveFile, browse, play);
}

QGroupBox* frmWaveFile::buildMonthFrame() {
  cboMonth = new QComboBox(this);
  cboMonth->setObjectName(QStringLiteral("cboMonth"));
  txtMonthFile = pathField(this, "txtMonthFile");
  QPushButton* browse = button(this, "cmdBrowseMonth", QStringLiteral("..."));
  QPushButton* play = button(this, "cmdPlayMonth", QStringLiteral("&Play"));
  connect(cboMonth, &QComboBox::activated, this, &frmWaveFile::showMonthEntry);
  connect(txtMonthFile, &QLineEdit::textChanged, this, [this](const QString& text) {
    const int entry = cboMonth->currentIndex();
    if (entry >= 0) m_monthFiles[entry] = text;
  });
  connect(browse, &QPushButton::clicked, this, [this] { browseWaveFile(txtMonthFile, true); });
  connect(play, &QPushButton::clicked, this,
          [this] { modCommon::PlayWaveFile(txtMonthFile->text().trimmed()); });
  return promptFrame(this, QStringLiteral("Months"), QStringLiteral("Month"), cboMonth,
                     txtMonthFile, browse, play);
}

QGroupBox* frmWaveFile::buildBeepFrame() {
  txtBeepFile = pathField(this, "txtBeepFile");
  QPushButton* browse = button(this, "cmdBrowseBeep", QStringLiteral("..."));
  connect(browse, &QPushButton::clicked, this, [this] { browseWaveFile(txtBeepFile, false); });
  // A path typed by hand counts as an edit, so OK keeps it.
  for (QLineEdit* field : {txtWaveFile, txtMonthFile, txtBeepFile})
    connect(field, &QLineEdit::textEdited, this, [this] { setChanged(true); });
  // With no list and no play button, promptFrame puts only the path field and the browse button in
  // the beep frame.
  return promptFrame(this, QStringLiteral("Beep"), QStringLiteral("Beep File"), nullptr,
                     txtBeepFile, browse, nullptr);
}

// The order gives 32 labels, matching kNumberCount: indexes 0 to 20 are the numbers 0 to 20, 21 to
// 27 are 30 to 90, and 28 to 31 are Hundred, Thousand, Million and Billion.
QStringList frmWaveFile::numberLabels() {
  QStringList labels;
  for (int number = 0; number <= 20; ++number) labels << QStringLiteral("Number %1").arg(number);
  for (int tens = 30; tens <= 90; tens += 10) labels << QStringLiteral("Number %1").arg(tens);
  return labels << QStringLiteral("Hundred") << QStringLiteral("Thousand")
                << QStringLiteral("Million") << QStringLiteral("Billion");
}

std::shared_ptr<flowcore::clsCommon> frmWaveFile::common() const {
  // This gives null when no node is set or when the node's module is not a clsCommon. The callers
  // test for that.
  return m_module ? std::dynamic_pointer_cast<flowcore::clsCommon>(m_module->getModule()) : nullptr;
}

bool frmWaveFile::Popup(const Node& aobjModuleClass) {
  m_module = aobjModuleClass;
  modCommon::SetDialogIcon(this);
  FillPromptLists();
  LoadPromptFiles();
  setChanged(false);
  setWindowTitle(QStringLiteral("Select Wave Files"));
  // The result is taken from CompleteEdit, which is raised as the window
  // closes, whatever closed it.
  bool modified = false;
  // The lambda writes into the local flag, which lives until exec returns below.
  connect(this, &ScriptDialog::CompleteEdit, this,
          [&modified](bool changed) { modified = changed; });
  // A node that does not hold a clsCommon is rejected before exec, so Popup returns false without
  // showing the dialog.
  if (!common()) {
    reject();
    return false;
  }
  setWindowModality(Qt::ApplicationModal);
  exec();
  return modified;
}

void frmWaveFile::FillPromptLists() {
  cboMonth->clear();
  // Month labels run from "Month 1" to "Month 12", so combo index 0 is table entry 0.
  for (int month = 1; month <= kMonthCount; ++month)
    cboMonth->addItem(QStringLiteral("Month %1").arg(month));
  cboNumber->clear();
  cboNumber->addItems(numberLabels());
  // Both lists start with no entry chosen, so the clears below, which emit textChanged, write to
  // no table entry.
  cboMonth->setCurrentIndex(-1);
  cboNumber->setCurrentIndex(-1);
  txtWaveFile->clear();
  txtMonthFile->clear();
}

void frmWaveFile::LoadPromptFiles() {
  // The tables are rebuilt at full size, 12 and 32 entries to match the combo boxes, before any
  // entry can be chosen. Every index the lambdas use is therefore in range.
  m_monthFiles = QStringList(kMonthCount, QString());
  m_numberFiles = QStringList(kNumberCount, QString());
  const auto module = common();
  if (!module) return;
  for (int i = 0; i < kMonthCount; ++i) m_monthFiles[i] = module->MonthFile(qint16(i));
  for (int i = 0; i < kNumberCount; ++i) m_numberFiles[i] = module->FileName(qint16(i));
  // setText emits textChanged but not textEdited, so loading does not set the changed flag; Popup
  // clears it right after in any case.
  txtBeepFile->setText(module->BeepFileName());
}

void frmWaveFile::SavePromptFiles() {
  const auto module = common();
  if (!module) return;
  for (int i = 0; i < kMonthCount; ++i) module->setMonthFile(qint16(i), m_monthFiles[i]);
  for (int i = 0; i < kNumberCount; ++i) module->setFileName(qint16(i), m_numberFiles[i]);
  // Only the beep path is trimmed here; the number and month paths are saved as stored in the
  // tables.
  module->setBeepFileName(txtBeepFile->text().trimmed());
}

void frmWaveFile::showNumberEntry() {
  const int entry = cboNumber->currentIndex();
  // Showing an entry uses setText, which emits textChanged but not textEdited, so choosing entries
  // alone never makes OK save.
  if (entry >= 0) txtWaveFile->setText(m_numberFiles[entry]);
}

void frmWaveFile::showMonthEntry() {
  const int entry = cboMonth->currentIndex();
  if (entry >= 0) txtMonthFile->setText(m_monthFiles[entry]);
}

void frmWaveFile::browseWaveFile(QLineEdit* field, bool freshRequest) {
  CommonDialog& dialog = SharedFileDialog::of(this);
  dialog.Flags = SharedFileDialog::kMustExistExplorer;
  dialog.Filter = QStringLiteral("Wav Files (*.wav)|*.wav");
  dialog.FilterIndex = 1;
  // Number and month browses clear the last file name and set the title. The beep browse passes
  // false, so the dialog opens with whatever name and title it still holds.
  if (freshRequest) {
    dialog.DialogTitle = QStringLiteral("Select Wav File");
    dialog.FileName.clear();
  }
  dialog.ShowOpen(this);
  // An empty file name after ShowOpen counts as a cancel.
  if (dialog.FileName.isEmpty()) return;
  field->setText(dialog.FileName);
  setChanged(true);
}

void frmWaveFile::cmdOk_Click() {
  // The tables are written back only when a path was typed or browsed, so OK with no edits leaves
  // the module as it was.
  if (changed()) SavePromptFiles();
  accept();
}
