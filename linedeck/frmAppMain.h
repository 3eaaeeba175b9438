#pragma once

#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>

#include "CallServerSupervisor.h"

class QFrame;
class QPushButton;
class QTableWidget;

namespace lineconf {
class clsSettings;
}
namespace remote {
class RemoteLine;
}

namespace linedeck {

class CallServerLink;
class ColumnShares;
class FrmWizard;
class HelpViewer;
class ModGeneral;

// The console window: six buttons across the top and one status row per
// line below. Loading it starts every configured line (or opens the wizard
// when no port is configured); each line writes only its own row.
class frmAppMain : public QWidget {
  Q_OBJECT

 public:
  enum RunState { Running = 1, Stopped = 2 };
  // How long a stop waits for the server to confirm that its lines stopped.
  static constexpr int kReleaseTimeoutMs = 10000;
  // How often a restart for another start's script looks again whether a
  // stop in progress has finished.
  static constexpr int kRestartRetryMs = 100;

  // link: the connection to the call server; a default one when null.
  // restartPolicy: how the call server is brought back when it is lost.
  explicit frmAppMain(
      std::unique_ptr<CallServerLink> link = nullptr,
      CallServerSupervisor::Policy restartPolicy = CallServerSupervisor::Policy::standard(),
      QWidget* parent = nullptr);
  ~frmAppMain() override;

  // Keeps the command-line script when that file exists, then loads (which
  // starts the lines) and shows the window.
  void ShowMe(const QString& astrScriptName);
  // The command line of a console started while this one runs: an existing
  // script replaces every port's script as at start and the lines restart
  // on it (when the wizard is open, as soon as it closes, which the console
  // then tells). Either way the window comes to the front.
  void TakeCommandLine(const QString& commandLine);

  RunState runState() const { return runState_; }
  // The script given on the command line when that file exists, else "".
  QString commandLineScript() const { return commandLineScript_; }
  // True while a stop waits for the server to confirm.
  bool isReleasing() const { return releasing_; }
  // True while the call server is being brought back.
  bool isRestartingServer() const { return supervisor_->isRestarting(); }

 signals:
  // The call server could not be brought back: the program is to end with
  // this status, so that a service manager starts it again.
  void gaveUpOnCallServer(int exitStatus);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildWindow();
  QPushButton* addButton(const QString& name, const QString& caption, int leftTwips);

  void Form_Load();
  void CmdStartStop_Click();
  void CmdConfigration_Click();
  void CmdLog_Click();
  void CmdDesigner_Click();
  void CmdHelp_Click();
  void CmdExit_Click();

  void restartOnCommandLineScript();
  void restartLines();
  void bringToFront();
  void runStartStop(const std::function<void()>& then = {});
  void finishStartStop(const std::function<void()>& then);
  void startPort(qint16 port);
  void releaseLines(const std::function<void()>& whenReleased);
  void lineReleased(quint64 generation);
  void finishRelease();
  void dropLines();
  void serverUnreachable(const QString& error);
  void serverLost(const QString& error);
  void serverGone();
  void startLines(qint16 ports);
  void startLinesAgain();
  void giveUpOnServer(int attempts);

  void initialiseStatusGrid();
  void writeCell(int row, int column, const QString& text);
  void sendSettings();
  void setBusy(bool busy);
  void reportFailure(const QString& operation, const QString& text);

  std::unique_ptr<CallServerLink> link_;
  std::unique_ptr<CallServerSupervisor> supervisor_;
  // Set once the console gives up on its server or exits: nothing starts
  // again after that.
  bool ending_ = false;
  std::unique_ptr<lineconf::clsSettings> settings_;
  std::unique_ptr<ModGeneral> modGeneral_;
  QPointer<FrmWizard> wizard_;
  QPointer<HelpViewer> helpViewer_;
  QVector<QPointer<remote::RemoteLine>> lines_;
  bool configurationResult_ = false;
  RunState runState_ = Stopped;
  QString commandLineScript_;
  // A later start's script came while the wizard was open.
  bool scriptWaitsForWizard_ = false;
  bool loaded_ = false;
  bool busy_ = false;

  // A stop in progress: lines still to confirm, and what runs afterwards.
  bool releasing_ = false;
  int releasesPending_ = 0;
  quint64 releaseGeneration_ = 0;
  std::function<void()> afterRelease_;
  QTimer releaseTimeout_;

  QFrame* panel_ = nullptr;
  QFrame* buttonFrame_ = nullptr;
  QPushButton* cmdStartStop_ = nullptr;
  QPushButton* cmdConfigration_ = nullptr;
  QTableWidget* grid_ = nullptr;
  ColumnShares* gridColumns_ = nullptr;
};

}  // namespace linedeck
