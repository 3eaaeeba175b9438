/*
 * Runs a three-screen modal dialog in which the operator pairs telephony addresses with script
 * files and sets the rings and the voice values, then writes them into a settings object. Popup
 * keeps the settings pointer, Form_Load refills every control from it and from a new address list,
 * and exec blocks until Finish or reject ends the dialog. The port grid, the combo box's entry
 * data and the address list's selection marks move together: adding a row marks its entry, and
 * removing the row unmarks it. Next and Previous step between the screens, keep one of Next and
 * Finish shown as the default button and put the focus on it. Only Finish copies the grid and the
 * controls into the settings and saves them; every other way out sets the cancelled flag, which
 * Popup returns inverted.
 */
#include "FrmWizard.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ColumnShares.h"
#include "ConsoleError.h"
#include "ConsoleIcon.h"
#include "EnterPressesButton.h"
#include "MessagePresenter.h"
#include "lineconf/clsGeneral.h"
#include "lineconf/clsLog.h"
#include "lineconf/clsSettings.h"
#include "lineconf/clsTapiAdd.h"
#include "platform/speech/VoiceCatalog.h"

namespace linedeck {
namespace {

// Role under which the column-1 item of a grid row keeps the address-list entry the row was added
// with, so Remove can unmark that exact entry.
constexpr int kEntryRole = Qt::UserRole;

void log(const QString& line) { lineconf::clsLog::instance().setLog(line); }

// An empty name leaves the object name unset; this is used for captions that no code looks up by
// name.
QLabel* label(const QString& name, const QString& text, QWidget* parent) {
  auto* result = new QLabel(text, parent);
  if (!name.isEmpty()) result->setObjectName(name);
  result->setWordWrap(true);
  return result;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* result = new QPushButton(caption, parent);
  result->setObjectName(name);
  // Auto-default is off so that focus alone never makes a button the one Enter presses; showFinish
  // sets the default explicitly.
  result->setAutoDefault(false);
  return result;
}

QSpinBox* spinBox(const QString& name, int minimum, int maximum, QWidget* parent) {
  auto* result = new QSpinBox(parent);
  result->setObjectName(name);
  // QSpinBox clamps setValue into this range, so a stored value outside it shows as the nearest
  // bound (a stored 0 rings shows as 1).
  result->setRange(minimum, maximum);
  return result;
}

}  // namespace

FrmWizard::FrmWizard(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmWizard"));
  setWindowTitle(QStringLiteral("Wizard"));
  setModal(true);
  setWindowIcon(ConsoleIcon::icon());
  buildWindow();
  EnterPressesButton::installOn(this);
  resize(520, 380);
}

FrmWizard::~FrmWizard() = default;

void FrmWizard::buildWindow() {
  auto* screens = new QGridLayout;
  fraWelcome_ = buildWelcome();
  fraDevices_ = buildDevices();
  fraSetting_ = buildSettings();
  // The three screens share one place; one is visible at a time.
  for (QWidget* frame : {fraWelcome_, fraDevices_, fraSetting_}) screens->addWidget(frame, 0, 0);

  cmdPrevious_ = button(QStringLiteral("CmdPrevious"), QStringLiteral("&Previous"), this);
  cmdNext_ = button(QStringLiteral("CmdNext"), QStringLiteral("&Next"), this);
  cmdFinish_ = button(QStringLiteral("CmdFinish"), QStringLiteral("&Finish"), this);
  cmdCancel_ = button(QStringLiteral("CmdCancel"), QStringLiteral("&Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* each : {cmdPrevious_, cmdNext_, cmdFinish_, cmdCancel_})
    buttons->addWidget(each);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(screens, 1);
  layout->addLayout(buttons);

  connect(cmdPrevious_, &QPushButton::clicked, this, &FrmWizard::CmdPrevious_Click);
  connect(cmdNext_, &QPushButton::clicked, this, &FrmWizard::CmdNext_Click);
  connect(cmdFinish_, &QPushButton::clicked, this, &FrmWizard::CmdFinish_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &FrmWizard::CmdCancel_Click);
}

QWidget* FrmWizard::buildWelcome() {
  auto* frame = new QGroupBox(QStringLiteral("Welcome"), this);
  frame->setObjectName(QStringLiteral("FraWelcome"));
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(label(QStringLiteral("LblWelcome"),
                          QStringLiteral("The wizard will guide you step by step to start your "
                                         "script you configure  Devices , Select scripts , "
                                         "Configure Settings from this wizard"),
                          frame));
  layout->addStretch();
  layout->addWidget(
      label(QStringLiteral("Label2"), QStringLiteral("Please Press Next to Continue"), frame));
  return frame;
}

QWidget* FrmWizard::buildDevices() {
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("FraDevices"));
  // Starts with one empty row; addPortRow puts the first added port into that row instead of
  // appending one.
  portGrid_ = new QTableWidget(1, 3, frame);
  portGrid_->setObjectName(QStringLiteral("MSFlexGrid1"));
  portGrid_->setHorizontalHeaderLabels(
      {QStringLiteral("S.No"), QStringLiteral("Devices"), QStringLiteral("Script Name")});
  portGrid_->verticalHeader()->hide();
  portGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  portGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  portGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  portColumns_ = new ColumnShares(portGrid_, {100, 350, 540});

  cmbDevices_ = new QComboBox(frame);
  cmbDevices_->setObjectName(QStringLiteral("CmbDevices"));
  txtScriptName_ = new QLineEdit(frame);
  txtScriptName_->setObjectName(QStringLiteral("TxtScriptName"));
  QPushButton* browse = button(QStringLiteral("CmdBrowse"), QStringLiteral("..."), frame);
  QPushButton* add = button(QStringLiteral("CmdAdd"), QStringLiteral("&Add"), frame);
  QPushButton* remove = button(QStringLiteral("CmdRemove"), QStringLiteral("&Remove"), frame);

  auto* layout = new QGridLayout(frame);
  layout->addWidget(
      label(QStringLiteral("Label1"),
            QStringLiteral("Select  address and Script that run on this address"), frame),
      0, 0, 1, 4);
  layout->addWidget(portGrid_, 1, 0, 1, 4);
  layout->addWidget(label({}, QStringLiteral("Telephony Address"), frame), 2, 0);
  layout->addWidget(cmbDevices_, 2, 1, 1, 2);
  layout->addWidget(add, 2, 3);
  layout->addWidget(label({}, QStringLiteral("Script"), frame), 3, 0);
  layout->addWidget(txtScriptName_, 3, 1);
  layout->addWidget(browse, 3, 2);
  layout->addWidget(remove, 3, 3);
  layout->setColumnStretch(1, 1);

  connect(browse, &QPushButton::clicked, this, &FrmWizard::CmdBrowse_Click);
  connect(add, &QPushButton::clicked, this, &FrmWizard::CmdAdd_Click);
  connect(remove, &QPushButton::clicked, this, &FrmWizard::CmdRemove_Click);
  return frame;
}

QWidget* FrmWizard::buildSettings() {
  auto* frame = new QGroupBox(QStringLiteral("Settings"), this);
  frame->setObjectName(QStringLiteral("FraSetting"));
  // Rings 1 to 10, rate -10 to 10, volume 1 to 100.
  spnNoOfRings_ = spinBox(QStringLiteral("SpnNoOfRings"), 1, 10, frame);

  auto* voiceFrame = new QGroupBox(QStringLiteral("Voice Properties"), frame);
  voiceFrame->setObjectName(QStringLiteral("FraVoice"));
  cmbVoice_ = new QComboBox(voiceFrame);
  cmbVoice_->setObjectName(QStringLiteral("cmbVoice"));
  spnVoiceRate_ = spinBox(QStringLiteral("SpnVoiceRate"), -10, 10, voiceFrame);
  spnVoiceVolume_ = spinBox(QStringLiteral("SpnVoiceVolume"), 1, 100, voiceFrame);
  auto* voiceLayout = new QGridLayout(voiceFrame);
  voiceLayout->addWidget(label({}, QStringLiteral("Voice"), voiceFrame), 0, 0);
  voiceLayout->addWidget(cmbVoice_, 0, 1);
  voiceLayout->addWidget(label({}, QStringLiteral("Rate"), voiceFrame), 1, 0);
  voiceLayout->addWidget(spnVoiceRate_, 1, 1);
  voiceLayout->addWidget(label({}, QStringLiteral("Volume"), voiceFrame), 2, 0);
  voiceLayout->addWidget(spnVoiceVolume_, 2, 1);
  voiceLayout->setColumnStretch(1, 1);

  auto* layout = new QGridLayout(frame);
  layout->addWidget(label({}, QStringLiteral("No Of Rings"), frame), 0, 0);
  layout->addWidget(spnNoOfRings_, 0, 1);
  layout->addWidget(voiceFrame, 1, 0, 1, 2);
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(1, 1);
  return frame;
}

// The pointer is read by InitializeControls and written by Finish during exec. Form_Load must run
// before exec, or the controls would still hold what the last showing left.
bool FrmWizard::Popup(lineconf::clsSettings* aobjClsSettings) {
  settings_ = aobjClsSettings;
  log(QStringLiteral(" Wizard Popup Before Show "));
  Form_Load();
  exec();
  log(QStringLiteral(" Wizard Popup After Show "));
  // cancelled_ is false only after Finish; reject sets it true, so any other way out returns
  // false.
  return !cancelled_;
}

void FrmWizard::Form_Load() {
  log(QStringLiteral(" Wizard Popup Form Load"));
  // With the grid reset to one empty row, rowCounter_ stays one more than the number of port rows;
  // for example, two added ports give rowCounter_ 3 and a row count of 2.
  rowCounter_ = 1;
  // A new address list for each showing drops the selection marks that the last showing's Add and
  // Remove left; the restored ports mark their entries again.
  addresses_ = std::make_unique<lineconf::clsTapiAdd>();
  log(QStringLiteral(" Wizard Popup Initialize Control"));
  // A failure leaves the rest of the controls as they are; the wizard opens
  // all the same.
  try {
    InitializeControls();
  } catch (...) {
    const ConsoleError error = ConsoleError::current();
    log(QStringLiteral("<<Error>> Wizard:InitializeControls : %1 : %2")
            .arg(error.number())
            .arg(error.text()));
  }
  showScreen(WelcomeScreen);
  showFinish(false);
  // Focus left on Cancel by the last showing would make the first Enter
  // cancel.
  focusForward();
  log(QStringLiteral(" Wizard Popup After Initialize Control"));
}

void FrmWizard::InitializeControls() {
  // The controls start afresh at every showing; only the wizard's own
  // fields carry over.
  portGrid_->clearContents();
  portGrid_->setRowCount(1);
  txtScriptName_->clear();
  lastBrowsedFile_.clear();

  fillVoiceList();
  storedRings_ = settings_->Rings();
  storedRate_ = settings_->Rate();
  storedVolume_ = settings_->Volume();
  storedVoice_ = settings_->Voice();
  spnNoOfRings_->setValue(storedRings_);
  spnVoiceRate_->setValue(storedRate_);
  spnVoiceVolume_->setValue(storedVolume_);
  // A stored voice index outside the installed voices leaves no voice selected; Finish then writes
  // currentIndex, which is -1.
  cmbVoice_->setCurrentIndex(storedVoice_ >= 0 && storedVoice_ < cmbVoice_->count() ? storedVoice_
                                                                                    : -1);

  cmbDevices_->clear();
  // Entries are numbered from 1. For each address, the first stored port of that name becomes a
  // grid row, so the rows follow the address list's order. A stored port whose name matches no
  // present address gets no row and is left out when Finish rewrites the ports.
  for (qint16 entry = 1; entry <= addresses_->Count(); ++entry) {
    const QString name = addresses_->getAddressName(entry);
    cmbDevices_->addItem(name, int(entry));
    for (qint16 port = 1; port <= settings_->NoofPort(); ++port) {
      if (settings_->PortName(port) == name) {
        addPortRow(settings_->PortName(port), settings_->ScriptName(port), entry);
        break;
      }
    }
  }
  if (cmbDevices_->count() > 0) cmbDevices_->setCurrentIndex(0);
  portColumns_->apply();
  cmdPrevious_->setEnabled(false);
  cmdFinish_->setVisible(false);
}

void FrmWizard::fillVoiceList() {
  log(QStringLiteral(" Set Voice Combo"));
  cmbVoice_->clear();
  const speech::VoiceCatalog voices = speech::VoiceCatalog::installed();
  // The item data equals the position, so the index Finish saves is the voice's index in the
  // catalog.
  for (int i = 0; i < voices.Count(); ++i) cmbVoice_->addItem(voices.Item(i).GetDescription(), i);
  // Shown during Form_Load, before the wizard itself appears.
  if (voices.isEmpty())
    message(QStringLiteral("Cannot Initialize Text To Speech"), QMessageBox::Warning);
}

void FrmWizard::showScreen(int screen) {
  log(QStringLiteral(" Show Screen : ") + QString::number(screen));
  // goToNextScreen and CmdPrevious_Click branch on screen_, not on which frame is visible.
  screen_ = screen;
  fraWelcome_->setVisible(screen == WelcomeScreen);
  fraDevices_->setVisible(screen == DevicesScreen);
  fraSetting_->setVisible(screen == SettingsScreen);
}

// The button shown of Next and Finish is the default one: Enter in a field
// presses it, and it is drawn as the default.
void FrmWizard::showFinish(bool onLastScreen) {
  cmdNext_->setEnabled(!onLastScreen);
  cmdNext_->setVisible(!onLastScreen);
  cmdNext_->setDefault(!onLastScreen);
  cmdFinish_->setEnabled(onLastScreen);
  cmdFinish_->setVisible(onLastScreen);
  cmdFinish_->setDefault(onLastScreen);
}

// After a change of screen the focus is on the way forward. Hiding the
// focused Next would otherwise pass the focus on to Cancel, and the next
// Enter would cancel the whole configuration.
void FrmWizard::focusForward() {
  // isVisibleTo rather than isVisible: during Form_Load the dialog is not shown yet, so isVisible
  // would be false for both buttons.
  QPushButton* forward = cmdFinish_->isVisibleTo(this) ? cmdFinish_ : cmdNext_;
  forward->setFocus(Qt::OtherFocusReason);
  markFocus();
}

// The style draws the focus mark only after a focus change by key; the
// wizard is walked with Enter, so the mark shows where Enter goes.
void FrmWizard::markFocus() { setAttribute(Qt::WA_KeyboardFocusChange); }

void FrmWizard::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  markFocus();
}

void FrmWizard::CmdNext_Click() {
  // Any exception out of the step, including one from the virtual showScreen, is shown as a
  // critical message, and the screens stay as far as the step got.
  try {
    goToNextScreen();
  } catch (...) {
    const ConsoleError error = ConsoleError::current();
    message(QStringLiteral("<<Error>> :: %1 : %2").arg(error.number()).arg(error.text()),
            QMessageBox::Critical);
  }
}

void FrmWizard::goToNextScreen() {
  if (screen_ == WelcomeScreen) {
    showScreen(DevicesScreen);
  } else if (screen_ == DevicesScreen) {
    // Only row 0 is checked: it holds the first port, and it is empty (or missing after the last
    // port was removed) when no port has been added.
    const bool portAdded =
        portGrid_->rowCount() >= 1 && !cellText(0, 1).isEmpty() && !cellText(0, 2).isEmpty();
    if (portAdded) {
      showScreen(SettingsScreen);
      showFinish(true);
    } else {
      message(QStringLiteral("Please select a device and script and add it."),
              QMessageBox::Information);
    }
  }
  // Enabled after every Next, also when the Devices check kept the screen; going back from Devices
  // is valid.
  cmdPrevious_->setEnabled(true);
  focusForward();
}

void FrmWizard::CmdPrevious_Click() {
  if (screen_ == SettingsScreen) {
    showScreen(DevicesScreen);
  } else if (screen_ == DevicesScreen) {
    showScreen(WelcomeScreen);
    cmdPrevious_->setEnabled(false);
  }
  // Finish belongs only on Settings, which every branch here leaves.
  showFinish(false);
  focusForward();
}

void FrmWizard::CmdBrowse_Click() {
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("CommonDialog1"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QString extension = lineconf::clsGeneral::ScriptExtension();
  dialog.setNameFilter(QStringLiteral("Quorvel IVR Script(*.%1)").arg(extension));
  // Opens the dialog at the file chosen last time, if there is one.
  if (!lastBrowsedFile_.isEmpty()) dialog.selectFile(lastBrowsedFile_);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    lastBrowsedFile_ = dialog.selectedFiles().first();
  // If the dialog is cancelled, the field gets the last chosen file back, and this also replaces
  // anything typed into it.
  txtScriptName_->setText(lastBrowsedFile_);
}

void FrmWizard::CmdAdd_Click() {
  // The checks run in this order: both missing, the address missing, the script missing, then the
  // address already used in a row.
  const bool noAddress = cmbDevices_->currentIndex() < 0;
  const bool noScript = txtScriptName_->text().trimmed().isEmpty();
  if (noAddress && noScript) {
    message(QStringLiteral("Please Select Device and Corresponding Script"), QMessageBox::NoIcon);
    return;
  }
  if (noAddress) {
    message(QStringLiteral("Please Select Device "), QMessageBox::NoIcon);
    return;
  }
  if (noScript) {
    message(QStringLiteral("Please Select Script"), QMessageBox::NoIcon);
    return;
  }
  const int entry = cmbDevices_->currentData().toInt();
  // The entry of every row added by addPortRow is marked, so an address already in the grid is
  // refused.
  if (addresses_->IsAddSelected(qint16(entry))) {
    message(QStringLiteral("Please Select another address"), QMessageBox::NoIcon);
    return;
  }
  lastAddress_ = cmbDevices_->currentText();
  lastScript_ = txtScriptName_->text();
  addPortRow(lastAddress_, lastScript_, entry);
}

void FrmWizard::addPortRow(const QString& address, const QString& script, int entry) {
  // Trace: on the first call after Form_Load, rowCounter_ becomes 2, the grid keeps 1 row and row
  // 0 (the empty one) is filled; on the next call, rowCounter_ becomes 3, the grid grows to 2 rows
  // and row 1 is filled.
  ++rowCounter_;
  portGrid_->setRowCount(rowCounter_ - 1);
  const int row = rowCounter_ - 2;
  setCell(row, 0, QString::number(rowCounter_ - 1));
  setCell(row, 1, address);
  setCell(row, 2, script);
  // setCell has just created the item if it was missing, so it is not null here.
  portGrid_->item(row, 1)->setData(kEntryRole, entry);
  addresses_->SelectAddress(qint16(entry), true);
  // Like any grid with data rows, the port grid always has a current row
  // (the first until the operator picks another): Remove acts on it.
  if (portGrid_->currentRow() < 0) portGrid_->setCurrentCell(0, 1);
}

void FrmWizard::CmdRemove_Click() {
  const int row = portGrid_->currentRow();
  // The empty starting row has no address and is refused like no selection.
  if (row < 0 || row >= portGrid_->rowCount() || cellText(row, 1).trimmed().isEmpty()) {
    message(QStringLiteral("Select a valid row please"), QMessageBox::NoIcon);
    return;
  }
  addresses_->SelectAddress(qint16(entryOfRow(row)), false);
  // The last remaining row is emptied instead of removed, and setRowCount below then takes the
  // grid to zero rows: with one port, rowCounter_ goes from 2 to 1, so Next on Devices then finds
  // no port.
  if (portGrid_->rowCount() == 1) {
    portGrid_->clearContents();
  } else {
    portGrid_->removeRow(row);
    // removeRow shifts the later rows up, so the S.No column is rewritten as 1 to n; removing the
    // second of three rows leaves 1, 2.
    renumberRows();
  }
  --rowCounter_;
  // Keeps the row count equal to rowCounter_ - 1; after a removeRow this changes nothing.
  portGrid_->setRowCount(rowCounter_ - 1);
}

// The address-list entry a row was added with; rows name their address, so
// an entry of that name serves when the row carries none.
int FrmWizard::entryOfRow(int row) const {
  const QTableWidgetItem* item = portGrid_->item(row, 1);
  if (item && item->data(kEntryRole).isValid()) return item->data(kEntryRole).toInt();
  // A fallback by name for rows whose item has no entry data; 0 when no address has that name.
  for (qint16 entry = 1; entry <= addresses_->Count(); ++entry)
    if (addresses_->getAddressName(entry) == cellText(row, 1)) return entry;
  return 0;
}

void FrmWizard::renumberRows() {
  for (int row = 0; row < portGrid_->rowCount(); ++row) setCell(row, 0, QString::number(row + 1));
}

void FrmWizard::CmdFinish_Click() {
  // One port per grid row, with port n taken from row n - 1; for example, 2 rows give ports 1 and
  // 2 from rows 0 and 1.
  const qint16 ports = qint16(portGrid_->rowCount());
  settings_->setNoofPort(ports);
  for (qint16 port = 1; port <= ports; ++port) {
    settings_->setPortName(port, cellText(port - 1, 1));
    settings_->setScriptName(port, cellText(port - 1, 2));
  }
  settings_->setRate(qint16(spnVoiceRate_->value()));
  settings_->setRings(qint16(spnNoOfRings_->value()));
  settings_->setVoice(qint16(cmbVoice_->currentIndex()));
  settings_->setVolume(qint16(spnVoiceVolume_->value()));
  // Written at once, so a configuration is never lost to a later crash.
  if (!settings_->save())
    log(QStringLiteral("<<Error>> Wizard:Finish : the settings could not be written"));
  // A failed save is only logged; the wizard still closes as finished.
  cancelled_ = false;
  accept();
}

void FrmWizard::CmdCancel_Click() { reject(); }

void FrmWizard::reject() {
  // Cancel, Escape and the close box all end here.
  cancelled_ = true;
  QDialog::reject();
}

void FrmWizard::setCell(int row, int column, const QString& text) {
  QTableWidgetItem* item = portGrid_->item(row, column);
  // Cells are created on their first write, centred. cellText returns an empty string for a
  // missing item, and that is how the Devices check and Remove see an empty row.
  if (!item) {
    item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    portGrid_->setItem(row, column, item);
  }
  item->setText(text);
}

QString FrmWizard::cellText(int row, int column) const {
  const QTableWidgetItem* item = portGrid_->item(row, column);
  return item ? item->text() : QString();
}

void FrmWizard::message(const QString& text, int icon) {
  // The icon comes in as an int and is cast back to QMessageBox::Icon.
  MessagePresenter::showMessage(this, QMessageBox::Icon(icon), text);
}

}  // namespace linedeck
