#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace lineconf {
class clsSettings;
class clsTapiAdd;
}  // namespace lineconf

namespace linedeck {

class ColumnShares;

// The port configuration wizard: three screens (Welcome, Devices, Settings)
// that assign an address and a script to each port and set the rings and the
// voice, rate and volume. It edits the settings object only on Finish, which
// also writes the store at once. Cancel, Escape and the close box change
// nothing.
class FrmWizard : public QDialog {
  Q_OBJECT

 public:
  enum Screen { WelcomeScreen = 0, DevicesScreen = 1, SettingsScreen = 2 };

  explicit FrmWizard(QWidget* parent = nullptr);
  ~FrmWizard() override;

  // Shows the wizard modally over the settings; true unless it was cancelled.
  bool Popup(lineconf::clsSettings* aobjClsSettings);

  int currentScreen() const { return screen_; }
  bool isCancelled() const { return cancelled_; }

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

  // Steps that filling the controls and Next go through; virtual so that a
  // test can make them fail.
  virtual void addPortRow(const QString& address, const QString& script, int entry);
  virtual void showScreen(int screen);

 private:
  void buildWindow();
  QWidget* buildWelcome();
  QWidget* buildDevices();
  QWidget* buildSettings();

  void Form_Load();
  void InitializeControls();
  void fillVoiceList();
  void showFinish(bool onLastScreen);
  void focusForward();
  void markFocus();

  void CmdNext_Click();
  void goToNextScreen();
  void CmdPrevious_Click();
  void CmdBrowse_Click();
  void CmdAdd_Click();
  void CmdRemove_Click();
  void CmdFinish_Click();
  void CmdCancel_Click();

  void setCell(int row, int column, const QString& text);
  QString cellText(int row, int column) const;
  int entryOfRow(int row) const;
  void renumberRows();
  void message(const QString& text, int icon);

  lineconf::clsSettings* settings_ = nullptr;
  std::unique_ptr<lineconf::clsTapiAdd> addresses_;
  int rowCounter_ = 1;
  bool cancelled_ = false;
  QString lastAddress_;
  QString lastScript_;
  qint16 storedRings_ = 0;
  qint16 storedRate_ = 0;
  qint16 storedVolume_ = 0;
  qint16 storedVoice_ = 0;
  int screen_ = WelcomeScreen;
  QString lastBrowsedFile_;

  QWidget* fraWelcome_ = nullptr;
  QWidget* fraDevices_ = nullptr;
  QWidget* fraSetting_ = nullptr;
  QTableWidget* portGrid_ = nullptr;
  ColumnShares* portColumns_ = nullptr;
  QComboBox* cmbDevices_ = nullptr;
  QLineEdit* txtScriptName_ = nullptr;
  QSpinBox* spnNoOfRings_ = nullptr;
  QComboBox* cmbVoice_ = nullptr;
  QSpinBox* spnVoiceRate_ = nullptr;
  QSpinBox* spnVoiceVolume_ = nullptr;
  QPushButton* cmdPrevious_ = nullptr;
  QPushButton* cmdNext_ = nullptr;
  QPushButton* cmdFinish_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};

}  // namespace linedeck
