#include "callrunner/calllog/CallLogQueue.h"
#include "callrunner/calllog/CallerIdText.h"
#include "callrunner/kernel/StepError.h"
#include "CallSession.h"
#include "callrunner/line/LineAddress.h"
#include "lineconf/clsLog.h"
#include "platform/speech/Voice.h"
#include "platform/telephony/TelephonyAddress.h"

using telephony::TelephonyCall;

namespace {

const QString kDashes = QString(33, u'-');
constexpr int kAddressEvent = 2;
constexpr int kCallMediaEvent = 16;
constexpr int kDigitEvent = 32768;

QDateTime wholeSeconds(QDateTime moment) {
  moment.setTime(QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
  return moment;
}

}  // namespace

// The line's offered calls and rings, and from adoptCall on the call's
// events, reach the session's ...Arrived handlers below as they come; each
// puts what changes the flow in the line's order of events (deliver), where
// the On...Event handler of the same event takes it.
void CallSession::callArrived(TelephonyCall* call) {
  if (releasing_) return;
  log(QStringLiteral("Tapi Event :: Call Notification "));
  // Taken at once when the line is free: the call's own signals must be
  // connected before the line emits anything further for it. A line still
  // finishing the step of a call whose caller hung up takes the next call
  // when that step is over; until then the call's offering is logged when
  // it comes.
  QMetaObject::Connection early;
  if (steps_.active())
    early = connect(call, &TelephonyCall::stateChanged, this, &CallSession::onOfferedWhileBusy);
  deliver([this, next = QPointer<TelephonyCall>(call), early] {
    disconnect(early);
    if (next) OnCallNotificationEvent(next);
  });
}

void CallSession::onOfferedWhileBusy(TelephonyCall::State state, int cause) {
  if (releasing_ || state != TelephonyCall::State::Offering) return;
  line_.logOffering();
  deliver([this, state, cause] { OnCallStateEvent(state, cause); });
}

// A ring is logged when it comes; counting it (and answering) waits for the
// step in progress.
void CallSession::ringArrived() {
  if (releasing_) return;
  line_.logRing();
  deliver([this] { OnAddressEvent(); });
}

void CallSession::dispatcherError(int eventKind, const std::exception& error) {
  const int number = StepError::numberOf(error);
  log(QStringLiteral("<<Error>> Tapi Event :: %1 :: Error :: %2 : %3")
          .arg(eventKind)
          .arg(number)
          .arg(StepError::textOf(error)));
  // A call that can no longer be used is ended; it reports Disconnected,
  // which writes its row and readies the line.
  if (StepError::endsTheCall(number) && call_) call_->hangUp();
}

void CallSession::OnCallNotificationEvent(TelephonyCall* call) {
  writeStatus(QStringLiteral("Incoming Call ") + nowText());
  adoptCall(call);
  createVoice();
}

// The call becomes the line's: its events reach the line from now on, and
// the previous call's values never reach this call's row.
void CallSession::adoptCall(TelephonyCall* call) {
  releaseCall();
  call_ = call;
  callHeld_ = false;
  callConnections_ = {
      connect(call, &TelephonyCall::stateChanged, this, &CallSession::callStateArrived),
      connect(call, &TelephonyCall::digitReceived, this, &CallSession::digitArrived),
      connect(call, &TelephonyCall::mediaRejected, this, &CallSession::onMediaRejected),
      connect(call, &TelephonyCall::connectionLost, this, &CallSession::onConnectionLost),
  };
  rowPending_ = false;
  startCallRecord();
  steps_.setCallerGone(false);
}

// The one place that decides what a fresh call starts with: nothing of the
// previous call, and the time it came, which a call that is never answered
// keeps (answering stamps the time of the answer).
void CallSession::startCallRecord() {
  record_.resetCallFields();
  record_.DtCallTime = wholeSeconds(QDateTime::currentDateTime());
}

void CallSession::callStateArrived(TelephonyCall::State state, int cause) {
  if (releasing_) return;
  // A call on its way, put on hold or taken back changes nothing of the
  // flow: its line is written when it happens, even while a step runs.
  // Taken back, the call goes on where it was; it never runs its script a
  // second time.
  if (state == TelephonyCall::State::Hold) callHeld_ = true;
  if (state == TelephonyCall::State::Connected && callHeld_) {
    callHeld_ = false;
    log(QStringLiteral("Tapi Event :: State : Connected "));
    return;
  }
  if (state == TelephonyCall::State::Hold || state == TelephonyCall::State::InProgress) {
    OnCallStateEvent(state, cause);
    return;
  }
  if (state == TelephonyCall::State::Offering) line_.logOffering();
  // A step that runs, or a recording, goes on without the caller; the
  // disconnection is handled once it is over.
  if (state == TelephonyCall::State::Disconnected) {
    rowPending_ = true;
    if (steps_.active())
      onCallerHungUp();
    else if (record_.blnRecord)
      onHungUpWhileRecording();
  }
  deliver([this, state, cause] { OnCallStateEvent(state, cause); });
}

void CallSession::digitArrived(QChar key) {
  if (!releasing_) deliver([this, key] { OnDigitEvent(key); });
}

void CallSession::onMediaRejected(const QString& reason) {
  log(QStringLiteral("<<Error>> RTP :: Packet Rejected :: ") + reason);
}

void CallSession::onConnectionLost(const QString& reason) {
  if (!releasing_) dispatcherError(kCallMediaEvent, StepError(StepError::kLineUnusable, reason));
}

void CallSession::dialout(const QString& number) {
  if (!line_.address() || releasing_) return;
  QString error;
  TelephonyCall* call = line_.createCall(number, &error);
  if (!call) {
    log(QStringLiteral("<<Error>> Dial Out :: Error :: %1 : %2")
            .arg(StepError::kInvalidArgument)
            .arg(error));
    return;
  }
  log(QStringLiteral("Dial Out :: ") + number);
  adoptCall(call);
  call->detectDigits();
  // Connected asynchronously: the call's states reach the line as those of
  // a call it took, and the script runs when the callee answers.
  if (!call->connectCall(&error)) {
    log(QStringLiteral("<<Error>> Dial Out :: Error :: %1 : %2")
            .arg(StepError::kObjectNotCreated)
            .arg(error));
    return;
  }
  createVoice();
  applyVoiceSettings();
}

// The caller hung up to end a message: the recording keeps what it captured
// and the module moves on to its finish link, without the caller.
void CallSession::onHungUpWhileRecording() {
  steps_.setCallerGone(true);
  launch(StepKind::RecordTimeOver, interpreter_.recordingEndedByHangUp());
}

void CallSession::OnAddressEvent() {
  try {
    if (line_.countRing()) answerCall();
  } catch (const std::exception& error) {
    dispatcherError(kAddressEvent, error);
  }
}

void CallSession::answerCall() {
  if (!call_) throw StepError(StepError::kObjectNotSet, QStringLiteral("The line has no call"));
  call_->detectDigits();
  // The record was started fresh when the call was adopted; an answered
  // call's row carries the time of its answer.
  record_.DtCallTime = wholeSeconds(QDateTime::currentDateTime());
  // The call's notification made its voice already: a second one would be
  // thrown away unused.
  if (!voice_) createVoice();
  log(QStringLiteral("Answering Call "));
  if (const auto caller = call_->callerId()) {
    record_.strCallerID = CallerIdText::format(*caller);
    logGlobally(QStringLiteral("Incoming call :: Caller Id : ") + record_.strCallerID);
  } else {
    logGlobally(QStringLiteral("Incoming call :: Error : %1 : The caller sent no number")
                    .arg(StepError::kInvalidArgument));
  }
  QString error;
  if (!call_->answer(&error)) {
    logGlobally(QStringLiteral("Incoming call :: Error : %1 : %2")
                    .arg(StepError::kObjectNotCreated)
                    .arg(error));
    interpreter_.setCurrentModule(QString());
    launch(StepKind::EndWithoutCall, interpreter_.runStep());
    return;
  }
  // The call's media session is its audio output from now on.
  voice_->setOutput(call_->playout());
  applyVoiceSettings();
  writeStatus(QStringLiteral("Call Connected ...."));
  logGlobally(QStringLiteral("Call Connected"));
}

void CallSession::OnCallStateEvent(TelephonyCall::State state, int cause) {
  switch (state) {
    case TelephonyCall::State::Idle:
      log(QStringLiteral("Tapi Event :: State : IDLE"));
      onCallHubIdle();
      break;
    case TelephonyCall::State::InProgress:
      log(QStringLiteral("Tapi Event :: State : In Progress"));
      break;
    case TelephonyCall::State::Connected:
      onConnected();
      break;
    case TelephonyCall::State::Disconnected:
      onDisconnected(cause);
      break;
    case TelephonyCall::State::Offering:
      // Logged when the call was offered.
      line_.resetRingCount();
      break;
    case TelephonyCall::State::Hold:
      log(QStringLiteral("Tapi Event :: State : Hold"));
      break;
  }
}

void CallSession::onConnected() {
  log_.setLogLines({kDashes, QStringLiteral("Tapi Event :: State : Connected ")});
  interpreter_.setCurrentModule(flowcore::clsGeneral::STATE_CONNECTED());
  interpreter_.setDigits(QString());
  log(QStringLiteral("Script Name :: ") + line_.files().strScriptFile);
  launch(StepKind::Connected, connectedStep());
}

void CallSession::onDisconnected(int cause) {
  saveCallRow();
  log_.setLogLines(
      {QStringLiteral("Tapi Event :: State : Disconnected : Cause :%1").arg(cause), kDashes});
  // "Diconnected" as the console has always shown it: not a typo to mend.
  writeStatus(QStringLiteral("Call Diconnected .... "));
  line_.resetRingCount();
  writeStatus(QStringLiteral("Waiting for Call .... "));
  setInputTimer(false);
  interpreter_.StopRecording();
  interpreter_.setCurrentModule(QString());
  interpreter_.setDigits(QString());
  clearCallResults();
  delete voice_.data();
  record_.sMessageStatus = 0;
}

void CallSession::saveCallRow() {
  rowPending_ = false;
  log(QStringLiteral("Save Call Info"));
  // Written in order on the call log's own thread; this line goes on.
  CallLogQueue::instance().append(CallLogRow::fromRecord(record_, line_.files()));
}

void CallSession::onCallHubIdle() {
  logGlobally(QStringLiteral("Tapi Event :: CallHub"));
  logGlobally(QStringLiteral("Tapi Event :: CallHub : Call IDLE"));
  // "Diconnected" as the console has always shown it: not a typo to mend.
  writeStatus(QStringLiteral("Call Diconnected .... "));
  writeStatus(QStringLiteral("Waiting for Call .... "));
  // The call object is deleted after Idle.
  releaseCall();
}

void CallSession::releaseCall() {
  for (const auto& connection : callConnections_) disconnect(connection);
  callConnections_.clear();
  call_.clear();
}

void CallSession::clearCallResults() {
  // Digits, recordings and query results belong to one call; the next call
  // starts clean.
  scripts_.callModules().clear();
}

void CallSession::OnDigitEvent(QChar key) {
  try {
    if (interpreter_.takeDigit(key)) launch(StepKind::Digit, interpreter_.runStep());
  } catch (const std::exception& error) {
    dispatcherError(kDigitEvent, error);
  }
}
