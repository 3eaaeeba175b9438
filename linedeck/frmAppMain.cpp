#include "frmAppMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <utility>

#include "CallServerLink.h"
#include "ColumnShares.h"
#include "ConsoleFailure.h"
#include "ConsoleIcon.h"
#include "EnterPressesButton.h"
#include "FrmCallLog.h"
#include "FrmWizard.h"
#include "HelpViewer.h"
#include "MessagePresenter.h"
#include "ModGeneral.h"
#include "ProgramStarter.h"
#include "lineconf/ApplicationFolder.h"
#include "lineconf/clsGeneral.h"
#include "lineconf/clsLog.h"
#include "lineconf/clsSettings.h"
#include "platform/remote/RemoteLine.h"

namespace linedeck {
namespace {

// The window was designed in twips; 15 twips make one pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips) { return twips / kTwipsPerPixel; }

const int kButtonWidth = px(1275);
const int kButtonHeight = px(555);
const int kButtonTop = px(45);
const int kFrameHeight = px(690);
const int kGridLeft = px(45);
const int kGridTop = px(645);
// The last button's left edge; the window is never narrower than its right
// edge and the margin left of the first button.
const int kLastButtonLeft = px(6420);

const QString kDesignerProgram = QStringLiteral("flowsmith");

void log(const QString& line) { lineconf::clsLog::instance().setLog(line); }

}  // namespace

frmAppMain::frmAppMain(std::unique_ptr<CallServerLink> link,
                       CallServerSupervisor::Policy restartPolicy, QWidget* parent)
    : QWidget(parent),
      link_(link ? std::move(link) : std::make_unique<CallServerLink>()),
      supervisor_(std::make_unique<CallServerSupervisor>(*link_, std::move(restartPolicy))),
      modGeneral_(std::make_unique<ModGeneral>()) {
  setObjectName(QStringLiteral("frmAppMain"));
  setWindowTitle(QStringLiteral("Quorvel IVR Runner (Beta)"));
  setWindowIcon(ConsoleIcon::icon());
  buildWindow();
  // However small the window is made, every button (Exit among them) stays
  // whole and within reach; below the button row the grid keeps its height.
  setMinimumSize(kLastButtonLeft + kButtonWidth + kButtonTop, kFrameHeight);
  EnterPressesButton::installOn(this);
  // F1 opens the help page, as the Help button does.
  auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
  helpKey->setObjectName(QStringLiteral("helpKey"));
  connect(helpKey, &QShortcut::activated, this, [this] {
    ConsoleFailure::guard(this, QStringLiteral("Main Form Help"), [this] { CmdHelp_Click(); });
  });
  resize(px(7800), px(4800));
  releaseTimeout_.setSingleShot(true);
  connect(&releaseTimeout_, &QTimer::timeout, this, [this] {
    log(QStringLiteral("Main Form Lines Not Confirmed Stopped : ") +
        QString::number(releasesPending_));
    finishRelease();
  });
  connect(link_.get(), &CallServerLink::failed, this, &frmAppMain::serverUnreachable);
  connect(link_.get(), &CallServerLink::lost, this, &frmAppMain::serverLost);
  connect(supervisor_.get(), &CallServerSupervisor::serverBack, this, [this] {
    ConsoleFailure::guard(this, QStringLiteral("Main Form Start Stop"),
                          [this] { startLinesAgain(); });
  });
  connect(supervisor_.get(), &CallServerSupervisor::gaveUp, this, &frmAppMain::giveUpOnServer);
}

frmAppMain::~frmAppMain() {
  ending_ = true;
  supervisor_->standDown();
  setBusy(false);
  // Dropping the proxies releases the lines; the settings are saved when
  // their object goes.
  dropLines();
}

void frmAppMain::buildWindow() {
  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("Panel1"));
  buttonFrame_ = new QFrame(panel_);
  buttonFrame_->setObjectName(QStringLiteral("Frame1"));
  buttonFrame_->setFrameShape(QFrame::StyledPanel);
  cmdStartStop_ = addButton(QStringLiteral("CmdStartStop"), QStringLiteral("&Start"), 45);
  cmdConfigration_ =
      addButton(QStringLiteral("CmdConfigration"), QStringLiteral("&Configuration"), 1320);
  QPushButton* cmdLog = addButton(QStringLiteral("CmdLog"), QStringLiteral("&Call Log"), 2595);
  QPushButton* cmdDesigner =
      addButton(QStringLiteral("CmdDesigner"), QStringLiteral("&Designer"), 3870);
  QPushButton* cmdHelp = addButton(QStringLiteral("CmdHelp"), QStringLiteral("&Help"), 5145);
  QPushButton* cmdExit = addButton(QStringLiteral("CmdExit"), QStringLiteral("&Exit"), 6420);

  grid_ = new QTableWidget(1, 3, panel_);
  grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->move(kGridLeft, kGridTop);
  gridColumns_ = new ColumnShares(grid_, {100, 400, 485});

  auto guarded = [this](const char* operation, void (frmAppMain::*handler)()) {
    return [this, operation, handler] {
      ConsoleFailure::guard(this, QString::fromLatin1(operation), [&] { (this->*handler)(); });
    };
  };
  connect(cmdStartStop_, &QPushButton::clicked, this,
          guarded("Main Form Start Stop", &frmAppMain::CmdStartStop_Click));
  connect(cmdConfigration_, &QPushButton::clicked, this,
          guarded("Main Form Configuration", &frmAppMain::CmdConfigration_Click));
  connect(cmdLog, &QPushButton::clicked, this,
          guarded("Main Form Call Log", &frmAppMain::CmdLog_Click));
  connect(cmdDesigner, &QPushButton::clicked, this,
          guarded("Main Form Designer", &frmAppMain::CmdDesigner_Click));
  connect(cmdHelp, &QPushButton::clicked, this,
          guarded("Main Form Help", &frmAppMain::CmdHelp_Click));
  connect(cmdExit, &QPushButton::clicked, this,
          guarded("Main Form Exit", &frmAppMain::CmdExit_Click));
}

QPushButton* frmAppMain::addButton(const QString& name, const QString& caption, int leftTwips) {
  auto* button = new QPushButton(caption, buttonFrame_);
  button->setObjectName(name);
  button->setGeometry(px(leftTwips), kButtonTop, kButtonWidth, kButtonHeight);
  return button;
}

void frmAppMain::ShowMe(const QString& astrScriptName) {
  commandLineScript_.clear();
  log(QStringLiteral("Main Form Show me before Show "));
  if (lineconf::clsGeneral::IsFileExists(astrScriptName)) {
    // The call server runs in the application folder: hand it a full path.
    commandLineScript_ = QFileInfo(astrScriptName).absoluteFilePath();
  }
  if (!loaded_) {
    loaded_ = true;
    ConsoleFailure::guard(this, QStringLiteral("Main Form Load"), [this] { Form_Load(); });
  }
  show();
  log(QStringLiteral("Main Form Show me After Show "));
}

void frmAppMain::TakeCommandLine(const QString& commandLine) {
  log(QStringLiteral("Main Form Command Line From Another Start : ") + commandLine);
  bringToFront();
  if (!loaded_ || !lineconf::clsGeneral::IsFileExists(commandLine)) return;
  commandLineScript_ = QFileInfo(commandLine).absoluteFilePath();
  ConsoleFailure::guard(this, QStringLiteral("Main Form Start Stop"),
                        [this] { restartOnCommandLineScript(); });
}

void frmAppMain::restartOnCommandLineScript() {
  // A stop in progress ends first. An open wizard keeps the script until it
  // closes, by Finish or by Cancel, and the lines then restart on it.
  if (releasing_) {
    QTimer::singleShot(kRestartRetryMs, this, [this] {
      ConsoleFailure::guard(this, QStringLiteral("Main Form Start Stop"),
                            [this] { restartOnCommandLineScript(); });
    });
    return;
  }
  if (wizard_ && wizard_->isVisible()) {
    scriptWaitsForWizard_ = true;
    log(QStringLiteral("Main Form Script From Another Start Waits For The Wizard : ") +
        commandLineScript_);
    return;
  }
  restartLines();
}

// Running lines stop and start again; stopped lines start.
void frmAppMain::restartLines() {
  if (runState_ == Running) {
    runStartStop([this] { runStartStop(); });
  } else {
    runStartStop();
  }
}

void frmAppMain::bringToFront() {
  if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void frmAppMain::Form_Load() {
  log(QStringLiteral("Main Form at Load"));
  settings_ = std::make_unique<lineconf::clsSettings>();
  connect(settings_.get(), &lineconf::clsSettings::settingsChanged, this,
          &frmAppMain::sendSettings);
  lines_.clear();
  runState_ = Stopped;
  initialiseStatusGrid();
  CmdStartStop_Click();
}

void frmAppMain::initialiseStatusGrid() {
  grid_->clearContents();
  gridColumns_->apply();
  grid_->setHorizontalHeaderLabels(
      {QStringLiteral("S.No"), QStringLiteral("Address Name"), QStringLiteral("Status")});
}

void frmAppMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int width = this->width();
  const int height = this->height();
  panel_->resize(width + px(200), height + px(200));
  buttonFrame_->resize(width + px(100), kFrameHeight);
  if (height - kFrameHeight > 0) grid_->resize(grid_->width(), height - kFrameHeight);
  grid_->resize(width - 2 * kGridLeft, grid_->height());
  gridColumns_->apply();
}

void frmAppMain::CmdStartStop_Click() { runStartStop(); }

void frmAppMain::runStartStop(const std::function<void()>& then) {
  // A stop still waiting for its confirmation is finished first.
  if (releasing_ || ending_) return;
  // Whoever starts or stops the lines now also brings up their server.
  supervisor_->standDown();
  setBusy(true);
  log(QStringLiteral("Main Form Start IVR "));
  releaseLines([this, then] {
    log(QStringLiteral("Main Form After Unload Tapi "));
    finishStartStop(then);
  });
}

void frmAppMain::finishStartStop(const std::function<void()>& then) {
  if (runState_ == Running) {
    cmdStartStop_->setText(QStringLiteral("&Start"));
    runState_ = Stopped;
    initialiseStatusGrid();
  } else {
    const qint16 ports = settings_->NoofPort();
    log(QStringLiteral("Main Form Start IVR No of Ports : ") + QString::number(ports));
    if (ports <= 0) {
      setBusy(false);
      CmdConfigration_Click();
    } else {
      cmdStartStop_->setText(QStringLiteral("&Stop"));
      runState_ = Running;
      startLines(ports);
    }
  }
  log(QStringLiteral("Main Form End Start IVR"));
  setBusy(false);
  if (then) then();
}

void frmAppMain::startLines(qint16 ports) {
  initialiseStatusGrid();
  for (qint16 port = 1; port <= ports; ++port) startPort(port);
}

// The server is back after a loss: the lines start as they ran, on the same
// ports with the same scripts and settings.
void frmAppMain::startLinesAgain() {
  if (ending_ || releasing_ || runState_ != Running) return;
  const qint16 ports = settings_->NoofPort();
  log(QStringLiteral("Call Server Restart : starting the lines again, No of Ports : ") +
      QString::number(ports));
  dropLines();
  startLines(ports);
}

void frmAppMain::startPort(qint16 port) {
  lines_.resize(port);
  log(QStringLiteral("Script Path : ") + settings_->ScriptName(port));
  log(QStringLiteral("Start Port No : ") + QString::number(port));
  if (!commandLineScript_.trimmed().isEmpty()) settings_->setScriptName(port, commandLineScript_);

  log(QStringLiteral("Create Object : "));
  remote::RemoteLine* line = link_->createLine(port);
  lines_[port - 1] = line;
  connect(line, &remote::RemoteLine::cellWritten, this, &frmAppMain::writeCell);
  connect(line, &remote::RemoteLine::createFailed, this, [this, port](const QString& reason) {
    reportFailure(
        QStringLiteral("Create Object"),
        QStringLiteral("Port %1: the call server refused the line: %2").arg(port).arg(reason));
  });

  log(QStringLiteral("Check Setting: ") + settings_->ScriptName(port));
  line->setSettings(
      {settings_->Rings(), settings_->Rate(), settings_->Volume(), settings_->Voice()});
  log(QStringLiteral("Check Setting complete : ") + settings_->ScriptName(port));

  grid_->setRowCount(port);
  line->InitTAPI(settings_->PortName(port), port, lineconf::applicationFolder(),
                 settings_->ScriptName(port));
}

void frmAppMain::releaseLines(const std::function<void()>& whenReleased) {
  QVector<QPointer<remote::RemoteLine>> held;
  for (const auto& line : std::as_const(lines_))
    if (line) held.append(line);
  lines_.clear();
  if (held.isEmpty()) {
    whenReleased();
    return;
  }
  // The next start waits until the server has stopped these lines, so a new
  // line never races an old one for its telephone line.
  releasing_ = true;
  releasesPending_ = int(held.size());
  afterRelease_ = whenReleased;
  const quint64 generation = ++releaseGeneration_;
  cmdStartStop_->setEnabled(false);
  cmdConfigration_->setEnabled(false);
  releaseTimeout_.start(kReleaseTimeoutMs);
  for (const auto& line : held) {
    remote::RemoteLine* proxy = line.data();
    // The proxy must live until the answer arrives: it is what hears it.
    proxy->release([this, generation, proxy](bool) {
      proxy->deleteLater();
      lineReleased(generation);
    });
  }
}

void frmAppMain::lineReleased(quint64 generation) {
  if (generation != releaseGeneration_ || !releasing_) return;
  if (--releasesPending_ > 0) return;
  // Continue outside the proxy's callback: it is still on the stack.
  QTimer::singleShot(0, this, [this, generation] {
    if (generation == releaseGeneration_) finishRelease();
  });
}

void frmAppMain::finishRelease() {
  if (!releasing_) return;
  releaseTimeout_.stop();
  releasing_ = false;
  releasesPending_ = 0;
  ++releaseGeneration_;
  cmdStartStop_->setEnabled(true);
  cmdConfigration_->setEnabled(true);
  auto next = std::move(afterRelease_);
  afterRelease_ = nullptr;
  ConsoleFailure::guard(this, QStringLiteral("Main Form Start Stop"), [&] { next(); });
}

void frmAppMain::dropLines() {
  for (const auto& line : std::as_const(lines_))
    if (line) delete line.data();
  lines_.clear();
}

void frmAppMain::serverUnreachable(const QString& error) {
  // The supervisor answers for its own attempts.
  if (ending_ || supervisor_->isRestarting()) return;
  serverGone();
  reportFailure(QStringLiteral("Call Server"), error);
}

// Running lines are brought back with a new server, without a message box
// that would wait for a person: the console may run with nobody watching.
// Anything else is shown as a server that could not be reached.
void frmAppMain::serverLost(const QString& error) {
  if (ending_) return;
  if (runState_ != Running || releasing_) {
    serverGone();
    reportFailure(QStringLiteral("Call Server"), error);
    return;
  }
  ConsoleFailure::logOnly(QStringLiteral("Call Server"), error);
  dropLines();
  initialiseStatusGrid();
  supervisor_->serverLost();
}

void frmAppMain::giveUpOnServer(int attempts) {
  if (ending_) return;
  ending_ = true;
  ConsoleFailure::logOnly(
      QStringLiteral("Call Server Restart"),
      QStringLiteral("The call server could not be started again after %1 attempts; the console "
                     "ends with status %2")
          .arg(attempts)
          .arg(CallServerSupervisor::kGaveUpExitStatus));
  dropLines();
  runState_ = Stopped;
  emit gaveUpOnCallServer(CallServerSupervisor::kGaveUpExitStatus);
}

// Without its server no line runs: the grid shows them stopped at once, as
// Stop would, and Start starts a new server.
void frmAppMain::serverGone() {
  if (releasing_) {
    // No answer will come for the lines being released.
    finishRelease();
    return;
  }
  dropLines();
  if (runState_ != Running) return;
  cmdStartStop_->setText(QStringLiteral("&Start"));
  runState_ = Stopped;
  initialiseStatusGrid();
}

void frmAppMain::writeCell(int row, int column, const QString& text) {
  if (row < 1 || row > grid_->rowCount() || column < 0 || column >= grid_->columnCount()) return;
  QTableWidgetItem* item = grid_->item(row - 1, column);
  if (!item) {
    item = new QTableWidgetItem;
    grid_->setItem(row - 1, column, item);
  }
  item->setText(text);
}

void frmAppMain::sendSettings() {
  if (!settings_) return;
  const remote::RemoteLineSettings values{settings_->Rings(), settings_->Rate(),
                                          settings_->Volume(), settings_->Voice()};
  for (const auto& line : std::as_const(lines_))
    if (line) line->setSettings(values);
}

void frmAppMain::CmdConfigration_Click() {
  if (releasing_ || ending_) return;
  log(QStringLiteral("Before Show Wizard "));
  if (!wizard_) wizard_ = new FrmWizard(this);
  configurationResult_ = wizard_->Popup(settings_.get());
  if (ending_) return;
  // A script handed over while the wizard was open is applied now, however
  // the wizard was closed, and only now.
  const bool handedOver = std::exchange(scriptWaitsForWizard_, false);
  if (!configurationResult_ && !handedOver) return;
  if (handedOver)
    log(QStringLiteral("Main Form Script From Another Start Applied : ") + commandLineScript_);
  restartLines();
  if (handedOver)
    MessagePresenter::showMessage(
        this, QMessageBox::Information,
        QStringLiteral("The script handed over while the wizard was open now runs on every "
                       "port: ") +
            commandLineScript_);
}

void frmAppMain::CmdLog_Click() {
  FrmCallLog callLog(*modGeneral_, this);
  callLog.exec();
}

void frmAppMain::CmdDesigner_Click() { ProgramStarter::startDetached(kDesignerProgram); }

void frmAppMain::CmdHelp_Click() {
  if (!helpViewer_) helpViewer_ = new HelpViewer(this);
  helpViewer_->showTopic(QStringLiteral("qvc_i_ivr.htm"));
}

void frmAppMain::CmdExit_Click() {
  ending_ = true;
  supervisor_->standDown();
  setBusy(true);
  releaseTimeout_.stop();
  releasing_ = false;
  afterRelease_ = nullptr;
  dropLines();
  settings_.reset();
  delete wizard_.data();
  setBusy(false);
  close();
}

void frmAppMain::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void frmAppMain::reportFailure(const QString& operation, const QString& text) {
  ConsoleFailure::report(isVisible() ? this : nullptr, operation, text);
}

}  // namespace linedeck
