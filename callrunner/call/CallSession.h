#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "callrunner/kernel/StepMachine.h"
#include "callrunner/kernel/StepTask.h"
#include "callrunner/actions/StandardActions.h"
#include "callrunner/kernel/clsFlowData.h"
#include "callrunner/database/SqlStatement.h"
#include "callrunner/interpreter/CallControl.h"
#include "callrunner/interpreter/Interpreter.h"
#include "CallOutcomeWaits.h"
#include "CallScripts.h"
#include "CallTimers.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/script/colIVRS.h"
#include "platform/telephony/TelephonyCall.h"

namespace speech {
class Voice;
}
namespace lineconf {
class clsLog;
}
namespace callrunner {
class CallRecorder;
}  // namespace callrunner
class LineAddress;
class LineStatusRow;

// The caller on the line: the call and its events, the answer, the voice
// and the prompts, the recorder and the call-log row; the scripts, the waits
// for transfers, mails and database work, and the call's timers are objects
// it owns (CallScripts, CallOutcomeWaits, CallTimers). It is the
// call interface (CallControl) of the interpreter that runs the line's script
// on the call, with the caller's media (CallerMedia), its requests that wait
// for outcomes (OutcomeRequests) and its scripts (ScriptSelection). One session serves the line's callers one after another; what
// belongs to a caller is cleared when the next call is adopted.
//
// Where a step of the interpreter has to wait (a prompt played to its end, a
// pause, a transfer) only this line waits: the step is suspended, the call's
// own events queue up in order and are handled after it, and every other
// line goes on.
class CallSession : public QObject,
                    private CallControl,
                    private CallerMedia,
                    private OutcomeRequests,
                    private ScriptSelection {
  Q_OBJECT

 public:
  CallSession(LineAddress& line, LineStatusRow& row, lineconf::clsLog& log,
              QObject* parent = nullptr);
  ~CallSession() override;

  // Reads the line's script set off the main thread.
  void LoadScriptFile();

  // The line's address offered a call, or rang for the call offered. Like
  // every ...Arrived handler, these run the moment the event comes: they log
  // what is logged at once and queue the rest, which the On...Event handler
  // of the same event handles in the line's order (after the step in
  // progress).
  void callArrived(telephony::TelephonyCall* call);
  void ringArrived();

  // The call side of the line's stop: a call in progress is dropped without
  // a call-log row (a row already due is written first).
  void release();

  // Places an outgoing call from the line's address; it runs the line's
  // script when answered.
  void dialout(const QString& number);

 private:
  // The kinds of step, each with the log line its failures get.
  enum class StepKind { Connected, Digit, EndWithoutCall, InputTick, RecordTimeOver };

  static QString nowText();

  // What the interpreter asks of the line and its call (CallSession.cpp).
  clsFlowData& record() override { return record_; }
  const LineFiles& lineFiles() const override;
  void log(const QString& text) override;
  void logLines(const QStringList& lines) override;
  // One line of the process's log, for the session's own events.
  void logGlobally(const QString& text);
  void writeStatus(const QString& text) override;
  void hangUp() override;
  bool callerGone() const override { return steps_.callerGone(); }
  bool callIsUp() const override;

  // Events (CallSessionEvents.cpp). As they arrive:
  void onOfferedWhileBusy(telephony::TelephonyCall::State state, int cause);
  void callStateArrived(telephony::TelephonyCall::State state, int cause);
  void digitArrived(QChar key);
  void onMediaRejected(const QString& reason);
  void onConnectionLost(const QString& reason);
  // Queues an event's handling in the line's order.
  void deliver(std::function<void()> event) { steps_.deliver(std::move(event)); }
  // Handled in the line's order:
  void OnCallNotificationEvent(telephony::TelephonyCall* call);
  void OnAddressEvent();
  void OnCallStateEvent(telephony::TelephonyCall::State state, int cause);
  void OnDigitEvent(QChar key);
  // What they do.
  void adoptCall(telephony::TelephonyCall* call);
  void startCallRecord();
  void answerCall();
  void onConnected();
  void onDisconnected(int cause);
  void saveCallRow();
  void onCallHubIdle();
  void onHungUpWhileRecording();
  void releaseCall();
  void clearCallResults();
  void dispatcherError(int eventKind, const std::exception& error);

  // Steps (CallSessionSteps.cpp).
  void launch(StepKind kind, StepTask<void> body);
  void logStepFailure(StepKind kind, const std::exception& error);
  StepTask<void> connectedStep();
  void onPauseOver();
  void resumeStep();
  void cancelStep();
  void onCallerHungUp();

  // Speech (CallSessionSpeech.cpp); with the recorder, the caller's media.
  CallerMedia& media() override { return *this; }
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

  // The scripts, kept by scripts_ (CallSessionScripts.cpp).
  ScriptSelection& scripts() override { return *this; }
  StepTask<void> locateScript(const QString& name) override;
  void SelectScript(const QString& name) override;
  std::shared_ptr<flowcore::colIVRS> currentScript() const override { return scripts_.current(); }
  CallModuleCopies& callModules() override { return scripts_.callModules(); }

  // Transfers, mail and database work, whose outcomes come back as events,
  // kept by outcomes_ (CallSessionOutcomes.cpp).
  OutcomeRequests& outcomes() override { return *this; }
  StepMachine::ResultWait<TransferOutcome> transfer(const QString& target) override;
  StepMachine::ResultWait<bool> sendMail(const callrunner::EmailFields& fields) override;
  StepMachine::ResultWait<flowcore::QueryOutcome> runQuery(const QString& connection,
                                                           const SqlStatement& statement) override;
  StepMachine::ResultWait<ConditionEvaluator::Outcome> evaluateCondition(
      const SqlStatement& condition) override;

  // Timers and recording (CallSessionTimers.cpp).
  void timerEvent(QTimerEvent* event) override;
  void setInputTimer(bool on) override;
  void stopRecordTimer() override { timers_.stopRecord(); }
  void onInputTick();
  void onRecordTick();
  void StartRecording() override;
  QString saveRecording() override;

  // The line the session's calls come from: its address, settings and ring
  // count, its status row and its log.
  LineAddress& line_;
  LineStatusRow& row_;
  lineconf::clsLog& log_;

  clsFlowData record_;
  QPointer<telephony::TelephonyCall> call_;
  QList<QMetaObject::Connection> callConnections_;
  // The call in hand was put on hold: its next Connected takes it back.
  bool callHeld_ = false;
  QPointer<speech::Voice> voice_;
  bool releasing_ = false;
  // The call has ended and its row is not written yet (its disconnection
  // waits for the step in progress).
  bool rowPending_ = false;

  // The line's script set, the call's script and what calls wrote to the
  // set's modules; its loads and look-ups wait on steps_, declared below.
  CallScripts scripts_;

  std::unique_ptr<callrunner::CallRecorder> recorder_;
  // The input, record and pause timers; they run only during a call.
  CallTimers timers_;

  // The step in progress, what it waits for and the events that wait for
  // it. When the caller hangs up during a step, the rest of the step runs
  // without the caller, up to the first module that needs one.
  StepMachine steps_;
  bool inputTickQueued_ = false;
  bool recordTickQueued_ = false;
  // The waits for transfers, mails and database work.
  CallOutcomeWaits outcomes_;

  // Enters the modules of the line's script; declared last, as it works on
  // the session's state above.
  Interpreter interpreter_{*this, StandardActions::table()};
};
