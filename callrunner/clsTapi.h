#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

#include "RemoteLineSettings.h"
#include "SqlStatement.h"
#include "StepTask.h"
#include "TelephonyCall.h"
#include "clsFlowData.h"
#include "clsGeneral.h"
#include "clsLog.h"
#include "colIVRS.h"
#include "colLinedeckS.h"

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
// reports the line's state in its status-grid row.
//
// All lines live on the main thread. Where a step of the interpreter has to
// wait (a prompt played to its end, a pause, a transfer) only this line
// waits: the step is suspended, this line's own events queue up in order and
// are handled after it, and every other line goes on.
class clsTapi : public QObject {
  Q_OBJECT

 public:
  // Writes one cell of the line's status-grid row in the console.
  using CellWriter = std::function<void(int row, int column, const QString& text)>;

  // Steps of one interpreter step without waiting for the caller, after
  // which the call is ended (a loop of links through modules that never wait).
  static constexpr int kMaxActionsPerStep = 1000;

  explicit clsTapi(CellWriter grid, QObject* parent = nullptr);
  ~clsTapi() override;

  void setSettings(const remote::RemoteLineSettings& settings) { settings_ = settings; }
  remote::RemoteLineSettings Settings() const { return settings_; }
  QString ScriptFile() const { return record_.strScriptFile; }
  void setScriptFile(const QString& path) { record_.strScriptFile = path; }

  void InitTAPI(const QString& sAddress, int iRowNo, const QString& sClAppPt,
                const QString& strScriptName = QString());

  // Stops the line: a call in progress is hung up without a call-log row.
  // done runs once the line has freed its SIP port.
  void release(std::function<void()> done);

  const clsFlowData& flowData() const { return record_; }

 private:
  // What an action tells the driver of the step to do next.
  struct ActionOutcome {
    enum class Kind { Enter, ContinueHere, Stop, StopKeepTimer } kind = Kind::Stop;
    QString target;
  };

  // Suspends the step until the line resumes it; throws StepCancelled when
  // the step was dropped meanwhile.
  struct LineWait {
    clsTapi* line;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> step) { line->suspended_ = step; }
    void await_resume() const { line->throwIfCancelled(); }
  };

  // Suspends the step until its database work has come back with the
  // outcome; throws StepCancelled when the step was dropped meanwhile.
  template <typename Outcome>
  struct DatabaseWait {
    clsTapi* line;
    std::shared_ptr<std::optional<Outcome>> outcome;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> step) { line->suspended_ = step; }
    Outcome await_resume() const {
      line->throwIfCancelled();
      return std::move(**outcome);
    }
  };

  // Line start and stop (clsTapi.cpp).
  void RegisterNotification1();
  void UnRegisterCallNotifications1();
  void writeCell(int column, const QString& text);
  void writeStatus(const QString& text) { writeCell(2, text); }
  void log(const QString& text);
  static void logGlobally(const QString& text);
  static QString nowText();

  // Events (TapiEvents.cpp).
  void connectLine();
  void deliver(std::function<void()> event);
  void drainQueuedEvents();
  void OnCallNotificationEvent(telephony::TelephonyCall* call);
  void OnAddressEvent();
  void answerCall();
  void OnCallStateEvent(telephony::TelephonyCall::State state, int cause);
  void onConnected();
  void onDisconnected(int cause);
  void onCallHubIdle();
  void OnDigitEvent(QChar key);
  void handleDigit(QChar key);
  void releaseCall();
  void clearCallResults();
  void dispatcherError(int eventKind, const std::exception& error);

  // Steps (TapiSteps.cpp).
  DetachedStep launch(StepTask<void> body);
  StepTask<void> runStep();
  StepTask<void> connectedStep();
  StepTask<void> digitStep();
  StepTask<void> endWithoutCallStep();
  void resumeStep();
  void cancelStep();
  void throwIfCancelled();

  // Speech (TapiSpeech.cpp).
  void createVoice();
  void applyVoiceSettings();
  StepTask<void> PlayText(const QString& text, int flags);
  StepTask<void> PlayPromptFile(const QString& path, int flags);
  void stopSpeech();
  LineWait waitForStream(int streamNumber);
  LineWait pause(int milliseconds);
  LineWait yieldToEvents();
  void onStartStream(int streamNumber);
  void onEndStream(int streamNumber);

  // Script selection (TapiScripts.cpp).
  void LoadScriptFile();
  void SelectScript(const QString& name);
  std::shared_ptr<flowcore::clsModules> currentModule() const;
  std::shared_ptr<flowcore::clsModules> requireCurrentModule() const;
  QString expand(const QString& text) const;
  QString expandPrompt(const QString& text) const;

  // Entering a module (TapiEntry.cpp).
  StepTask<bool> GotoModule(QString name);
  QString GetNextModuleName(const flowcore::clsModules& node, const QString& property);
  StepTask<void> PlayMessage(int flags);
  void enterNumberInput(const flowcore::clsModules& node);
  void enterDigitMenu(const flowcore::clsModules& node);

  // Actions (TapiActions.cpp).
  StepTask<ActionOutcome> ProcessModule();
  StepTask<ActionOutcome> playAction(const flowcore::clsModules& node);
  ActionOutcome digitMenuAction(const flowcore::clsModules& node);
  ActionOutcome numberInputAction(const flowcore::clsModules& node);
  StepTask<ActionOutcome> emailAction(const flowcore::clsModules& node);
  void onMailFinished(quint64 requestId, bool sent);
  ActionOutcome faxAction(const flowcore::clsModules& node);
  ActionOutcome runProgramAction(const flowcore::clsModules& node);
  ActionOutcome openScriptAction(const flowcore::clsModules& node);
  void endCallAction();
  StepTask<void> TransferCall(QString extension);
  ActionOutcome follow(const flowcore::clsModules& node, const QString& link);

  // Database work, off the main thread (TapiDatabase.cpp).
  StepTask<ActionOutcome> queryAction(const flowcore::clsModules& node);
  StepTask<ActionOutcome> conditionAction(const flowcore::clsModules& node);
  template <typename Outcome>
  DatabaseWait<Outcome> startDatabaseWork(std::function<Outcome()> job);
  void logStatement(const QString& valuesCaption, const SqlStatement& statement);

  // Timers and recording (TapiTimers.cpp).
  void setInputTimer(bool on);
  void onInputTick();
  StepTask<void> inputTickStep();
  void onRecordTick();
  StepTask<void> recordTimeOverStep();
  void StartRecording();
  void StopRecording();

  CellWriter grid_;
  remote::RemoteLineSettings settings_;
  clsFlowData record_;
  lineconf::clsLog log_;
  QString addressName_;

  telephony::TelephonyService* tapi_ = nullptr;
  QSharedPointer<telephony::TelephonyAddress> address_;
  int token_ = 0;
  QPointer<telephony::TelephonyCall> call_;
  QList<QMetaObject::Connection> callConnections_;
  QPointer<speech::Voice> voice_;
  bool releasing_ = false;

  std::shared_ptr<flowcore::colLinedeckS> scriptSet_;
  std::shared_ptr<flowcore::colIVRS> currentScript_;
  QString mainScriptKey_;

  std::unique_ptr<callrunner::CallRecorder> recorder_;
  QTimer inputTimer_;
  QTimer recordTimer_;
  QTimer pauseTimer_;

  // The step in progress and what waits for it.
  bool stepActive_ = false;
  bool cancelled_ = false;
  std::coroutine_handle<> suspended_;
  int awaitedStream_ = 0;
  std::deque<std::function<void()>> queuedEvents_;
  bool inputTickQueued_ = false;
  bool recordTickQueued_ = false;
  std::optional<bool> transferOutcome_;
  // The process's e-mail sender, taken on the first e-mail module; the
  // request the step waits for (0: none) and its outcome.
  QPointer<callrunner::EmailAction> mailer_;
  quint64 awaitedMail_ = 0;
  std::optional<bool> mailOutcome_;
  // The database request the step waits for (0: none), and the last one made.
  quint64 awaitedDatabase_ = 0;
  quint64 lastDatabaseRequest_ = 0;
  QString transferError_;
};
