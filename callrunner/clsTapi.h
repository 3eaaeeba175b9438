#pragma once

#include <QBasicTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "callrunner/placeholders/CallModuleCopies.h"
#include "callrunner/scripts/ScriptLoader.h"
#include "callrunner/database/SqlStatement.h"
#include "StepMachine.h"
#include "StepTask.h"
#include "clsFlowData.h"
#include "callrunner/actions/StandardActions.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "callrunner/line/LineAddress.h"
#include "callrunner/line/LineStatusRow.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/script/colIVRS.h"
#include "flowcore/script/colLinedeckS.h"
#include "lineconf/clsLog.h"
#include "platform/remote/RemoteLineSettings.h"
#include "platform/telephony/TelephonyCall.h"

namespace telephony {
class TelephonyAddress;
class TelephonyService;
}  // namespace telephony
namespace speech {
class Voice;
}
namespace callrunner {
class CallRecorder;
class EmailAction;
}  // namespace callrunner

// One telephone line of the call server: opens its SIP address, answers
// calls after the configured rings, runs the line's script on each call and
// reports the line's state in its status-grid row. The script is run by the
// line's interpreter, which reaches the line and its call only through the
// call interface the line implements.
//
// All lines live on the main thread. Where a step of the interpreter has to
// wait (a prompt played to its end, a pause, a transfer) only this line
// waits: the step is suspended, this line's own events queue up in order and
// are handled after it, and every other line goes on.
class clsTapi : public QObject, private CallControl {
  Q_OBJECT

 public:
  // Writes one cell of the line's status-grid row in the console.
  using CellWriter = LineStatusRow::CellWriter;

  // Modules of one interpreter step without waiting for the caller, after
  // which the call is ended (a loop of links through modules that never wait).
  static constexpr int kMaxActionsPerStep = Interpreter::kMaxActionsPerStep;

  explicit clsTapi(CellWriter grid, QObject* parent = nullptr);
  ~clsTapi() override;

  void setSettings(const remote::RemoteLineSettings& settings) { line_.setSettings(settings); }
  remote::RemoteLineSettings Settings() const { return line_.settings(); }
  QString ScriptFile() const { return record_.strScriptFile; }
  void setScriptFile(const QString& path) { record_.strScriptFile = path; }

  void InitTAPI(const QString& sAddress, int iRowNo, const QString& sClAppPt,
                const QString& strScriptName = QString());

  // Stops the line: a call in progress is hung up without a call-log row.
  // done runs once the line has freed its SIP port.
  void release(std::function<void()> done);

  const clsFlowData& flowData() const { return record_; }

  // Places an outgoing call to `number` (a user part at the line's
  // registrar, or a sip: address); it is connected asynchronously and runs
  // the line's script when answered. The result is always empty.
  QVariant dialout(const QString& number);

 private:
  // The kinds of step, each with the log line its failures get.
  enum class StepKind { Connected, Digit, EndWithoutCall, InputTick, RecordTimeOver };

  static QString nowText();

  // What the interpreter asks of the line and its call (clsTapi.cpp).
  clsFlowData& record() override { return record_; }
  void log(const QString& text) override;
  void logLines(const QStringList& lines) override;
  void logGlobally(const QString& text) override;
  void writeStatus(const QString& text) override { row_.writeStatus(text); }
  void hangUp() override;
  bool callerGone() const override { return steps_.callerGone(); }
  bool callIsUp() const override;

  // Events (TapiEvents.cpp).
  void connectLine();
  void onCallOffered(telephony::TelephonyCall* call);
  void onOfferedWhileBusy(telephony::TelephonyCall::State state, int cause);
  void onRing();
  void deliver(std::function<void()> event) { steps_.deliver(std::move(event)); }
  void OnCallNotificationEvent(telephony::TelephonyCall* call);
  void adoptCall(telephony::TelephonyCall* call);
  void onCallStateChanged(telephony::TelephonyCall::State state, int cause);
  void onDigitReceived(QChar key);
  void onMediaRejected(const QString& reason);
  void onConnectionLost(const QString& reason);
  void OnAddressEvent();
  void answerCall();
  void OnCallStateEvent(telephony::TelephonyCall::State state, int cause);
  void onConnected();
  void onDisconnected(int cause);
  void saveCallRow();
  void onCallHubIdle();
  void onHungUpWhileRecording();
  void OnDigitEvent(QChar key);
  void releaseCall();
  void clearCallResults();
  void dispatcherError(int eventKind, const std::exception& error);

  // Steps (TapiSteps.cpp).
  void launch(StepKind kind, StepTask<void> body);
  void logStepFailure(StepKind kind, const std::exception& error);
  StepTask<void> connectedStep();
  void onPauseOver();
  void resumeStep();
  void cancelStep();
  void onCallerHungUp();

  // Speech (TapiSpeech.cpp).
  void createVoice();
  void applyVoiceSettings();
  StepTask<void> PlayText(const QString& text, int flags) override;
  StepTask<void> PlayPromptFile(const QString& path, int flags) override;
  void stopSpeech() override;
  StepMachine::Wait waitForStream(int streamNumber);
  StepMachine::Wait pause(int milliseconds) override;
  StepMachine::Wait yieldToEvents() override;
  void onStartStream(int streamNumber);
  void onEndStream(int streamNumber);

  // Script selection (TapiScripts.cpp).
  void LoadScriptFile();
  void onScriptsLoaded(quint64 requestId, const ScriptLoader::Result& loaded);
  StepTask<void> waitForScripts();
  StepTask<void> locateScript(const QString& name) override;
  void onScriptLocated(quint64 requestId, const QString& path);
  void SelectScript(const QString& name) override;
  std::shared_ptr<flowcore::colIVRS> currentScript() const override { return currentScript_; }
  CallModuleCopies& callModules() override { return callModules_; }

  // Transfers and mail, whose outcomes come back as events (TapiOutcomes.cpp).
  StepMachine::ResultWait<TransferOutcome> transfer(const QString& target) override;
  StepMachine::ResultWait<bool> sendMail(const callrunner::EmailFields& fields) override;

  // Database work, off the main thread (TapiDatabase.cpp).
  StepMachine::ResultWait<flowcore::QueryOutcome> runQuery(const QString& connection,
                                                           const SqlStatement& statement) override;
  StepMachine::ResultWait<ConditionEvaluator::Outcome> evaluateCondition(
      const SqlStatement& condition) override;
  // Runs job on dataSource's threads; the step resumes with its outcome, or
  // with timedOut once boundSeconds have passed without one.
  template <typename Outcome>
  StepMachine::ResultWait<Outcome> startDatabaseWork(const QString& dataSource, int boundSeconds,
                                                     std::function<Outcome()> job,
                                                     Outcome timedOut);
  void stopDatabaseBound();
  void timerEvent(QTimerEvent* event) override;

  // Timers and recording (TapiTimers.cpp).
  void setInputTimer(bool on) override;
  void stopRecordTimer() override { recordTimer_.stop(); }
  void onInputTick();
  void onRecordTick();
  void StartRecording() override;
  QString saveRecording() override;

  LineStatusRow row_;
  clsFlowData record_;
  lineconf::clsLog log_;

  QPointer<telephony::TelephonyCall> call_;
  QList<QMetaObject::Connection> callConnections_;
  // The call in hand was put on hold: its next Connected takes it back.
  bool callHeld_ = false;
  QPointer<speech::Voice> voice_;
  bool releasing_ = false;
  // The call has ended and its row is not written yet (its disconnection
  // waits for the step in progress).
  bool rowPending_ = false;

  std::shared_ptr<flowcore::colLinedeckS> scriptSet_;
  std::shared_ptr<flowcore::colIVRS> currentScript_;
  // The scripts are shared with other lines: what a call writes to a module
  // is kept here.
  CallModuleCopies callModules_;
  QString mainScriptKey_;
  // Scripts are read off the main thread: the load in progress (0: none),
  // and the files that open-script modules named, as found on disk.
  quint64 scriptLoad_ = 0;
  QHash<QString, QString> locatedScripts_;
  QString locatedPath_;

  std::unique_ptr<callrunner::CallRecorder> recorder_;
  QTimer inputTimer_;
  QTimer recordTimer_;
  QTimer pauseTimer_;

  // The step in progress, what it waits for and the events that wait for
  // it. When the caller hangs up during a step, the rest of the step runs
  // without the caller, up to the first module that needs one.
  StepMachine steps_;
  bool inputTickQueued_ = false;
  bool recordTickQueued_ = false;
  // The last transfer asked for, and what ends it with a failure when the
  // caller hangs up before the far end answers.
  quint64 lastTransferRequest_ = 0;
  std::function<void(const TransferOutcome&)> failTransfer_;
  // The process's e-mail sender, taken on the first e-mail module.
  QPointer<callrunner::EmailAction> mailer_;
  // The last database request made, and the bound on the wait for it.
  quint64 lastDatabaseRequest_ = 0;
  QBasicTimer databaseBound_;
  std::function<void()> databaseTimedOut_;

  // Enters the modules of the line's script; it works on the line's state
  // above.
  Interpreter interpreter_{*this, StandardActions::table()};

  // The address, its registration, the settings and the rings: what lasts
  // across calls. Declared last, so that it goes first: the calls its
  // telephony service ends on the way find the line still whole.
  LineAddress line_{log_, row_};
};
