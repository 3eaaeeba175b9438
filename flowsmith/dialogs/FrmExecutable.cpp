/*
 * Dialog for the run-program module, built on ModuleDialogBase. The constructor lays out the name,
 * file, arguments, run mode and two link lists. The base then calls FillModuleLists and
 * LoadProperties when opening, and SaveProperties on OK. The run mode is a two-entry combo whose
 * index equals the stored number, so loading selects by the stored value and saving writes the
 * index back as a 16-bit property.
 */
#include "FrmExecutable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "FormRows.h"
#include "SharedFileDialog.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowcore/modules/clsExecAppClass.h"
#include "flowsmith/shell/CommonDialog.h"

using Property = flowcore::ModuleProperty;

FrmExecutable::FrmExecutable(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("FrmExecutable"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(createSymbol(flowcore::mtExecuteApp), 0, 0);
  grid->addWidget(createNameField(), 0, 1, 1, 2);
  TxtFileName = createTextField(QStringLiteral("TxtFileName"));
  TxtFileName->setMinimumWidth(280);
  QPushButton* browse = FormRows::button(this, QStringLiteral("cmdBrowse"), QStringLiteral("..."));
  connect(browse, &QPushButton::clicked, this, &FrmExecutable::cmdBrowse_Click);
  txtArguments = createTextField(QStringLiteral("txtArguments"));
  cboRunMode = new QComboBox(this);
  cboRunMode->setObjectName(QStringLiteral("cboRunMode"));
  // currentIndexChanged also fires when the value is set in code, but loadWindow clears that
  // afterwards with setChanged(false). activated also catches the user picking the entry that is
  // already current.
  connect(cboRunMode, &QComboBox::currentIndexChanged, this, [this] { setChanged(true); });
  connect(cboRunMode, &QComboBox::activated, this, [this] { setChanged(true); });

  // Rows start at 1, below the symbol and name row, and each add returns the next free row.
  int row = FormRows::add(grid, 1, QStringLiteral("File Name"), TxtFileName, browse);
  row = FormRows::add(grid, row, QStringLiteral("Arguments"), txtArguments);
  row = FormRows::add(grid, row, QStringLiteral("Run Mode"), cboRunMode);
  row = FormRows::add(grid, row, QStringLiteral("On Success"),
                      createLinkList(QStringLiteral("cboSuccess"), Property::OnSuccess));
  FormRows::add(grid, row, QStringLiteral("On Fail"),
                createLinkList(QStringLiteral("cboFail"), Property::OnFail));
  layout->addLayout(grid);
  layout->addLayout(createButtons());
}

void FrmExecutable::FillModuleLists() {
  cboRunMode->clear();
  // The item data and the leading digit of each text both match the index, so index and stored
  // value can be used interchangeably.
  cboRunMode->addItem(QStringLiteral("0-Silent"), 0);
  cboRunMode->addItem(QStringLiteral("1-Normal"), 1);
  cboRunMode->setCurrentIndex(0);
  ModuleDialogBase::FillModuleLists();
}

// A run mode with no entry (a hand-edited file) shows no selection.
void FrmExecutable::LoadProperties() {
  loadModuleName();
  loadLinkLists();
  TxtFileName->setText(textProperty(Property::FileName));
  txtArguments->setText(textProperty(Property::CommandLine));
  const int runMode = storedRunMode();
  // For example, a stored 1 selects "1-Normal", while a stored 5 or -1 falls outside the two
  // entries and selects nothing.
  cboRunMode->setCurrentIndex(runMode >= 0 && runMode < cboRunMode->count() ? runMode : -1);
}

// The run mode as the call engine reads it: the number its text starts with
// (the empty start value reads 0). A value beyond 16 bits reads 0.
int FrmExecutable::storedRunMode() const {
  // A module that is not of the run-program class reads as mode 0, and so does an exception thrown
  // by RunMode.
  const auto* program = dynamic_cast<const flowcore::clsExecAppClass*>(module());
  if (!program) return 0;
  try {
    return program->RunMode();
  } catch (const std::exception&) {
    return 0;
  }
}

void FrmExecutable::SaveProperties() {
  // The module's old row in the line matrix is cleared before saveLinkLists marks the new targets.
  // This way a link moved to another box does not keep its former line.
  clearLinkRow();
  saveModuleName();
  saveLinkLists();
  setTextProperty(Property::CommandLine, txtArguments->text());
  setTextProperty(Property::FileName, TxtFileName->text());
  // An empty selection (index -1) is saved as mode 0.
  setShortProperty(Property::RunMode, std::max(cboRunMode->currentIndex(), 0));
}

void FrmExecutable::cmdBrowse_Click() {
  CommonDialog& dialog = SharedFileDialog::of(this);
  dialog.Flags = SharedFileDialog::kMustExistExplorer;
  // Programs here carry no extension of their own.
  dialog.Filter = QStringLiteral("Application (*)|*");
  dialog.FilterIndex = 1;
  dialog.ShowOpen(this);
  // The field changes only when ShowOpen leaves a file name in the dialog.
  if (!dialog.FileName.isEmpty()) TxtFileName->setText(dialog.FileName);
}
