#include "clsTapi.h"

#include <QLocale>

#include "InputTimerRule.h"
#include "StepError.h"
#include "callrunner/recording/CallRecorder.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/speech/Voice.h"

clsTapi::clsTapi(CellWriter grid, QObject* parent) : QObject(parent), row_(std::move(grid)) {
  inputTimer_.setInterval(InputTimerRule::kIntervalMs);
  recordTimer_.setInterval(InputTimerRule::kRecordIntervalMs);
  pauseTimer_.setSingleShot(true);
  // Pauses, input time-outs and recording lengths are counted by these
  // timers: a coarse timer may fire 5 % early and cut them short. They run
  // only during a call.
  inputTimer_.setTimerType(Qt::PreciseTimer);
  recordTimer_.setTimerType(Qt::PreciseTimer);
  pauseTimer_.setTimerType(Qt::PreciseTimer);
  connect(&inputTimer_, &QTimer::timeout, this, &clsTapi::onInputTick);
  connect(&recordTimer_, &QTimer::timeout, this, &clsTapi::onRecordTick);
  connect(&pauseTimer_, &QTimer::timeout, this, &clsTapi::onPauseOver);
  recorder_ = std::make_unique<callrunner::CallRecorder>(log_);
}

clsTapi::~clsTapi() {
  releasing_ = true;
  steps_.dropQueuedEvents();
  cancelStep();
  delete voice_.data();
}

QString clsTapi::nowText() {
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  return locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
         locale.toString(now.time(), QLocale::LongFormat);
}

void clsTapi::log(const QString& text) { log_.setLog(text); }

void clsTapi::logLines(const QStringList& lines) { log_.setLogLines(lines); }

void clsTapi::logGlobally(const QString& text) { lineconf::clsLog::instance().setLog(text); }

void clsTapi::hangUp() {
  if (call_) call_->hangUp();
}

bool clsTapi::callIsUp() const {
  return call_ && call_->state() != telephony::TelephonyCall::State::Disconnected;
}

void clsTapi::InitTAPI(const QString& sAddress, int iRowNo, const QString& sClAppPt,
                       const QString& strScriptName) {
  if (!strScriptName.isEmpty()) record_.strScriptFile = strScriptName;
  record_.strClAppPath = sClAppPt;
  record_.strBeepFileName = sClAppPt + QStringLiteral("\\greeting\\beep.wav");
  row_.setRowNumber(iRowNo);
  if (!line_.open(sAddress, sClAppPt)) return;
  connectLine();
  // A failed registration is logged and shown by itself; the line still
  // loads its scripts, though no call reaches it.
  line_.RegisterNotification1();
  log(QStringLiteral("Token Number :: ") + QString::number(line_.token()));
  // The synthesiser loads on the speech thread now, not when the first
  // caller's voice needs it (the answer waited the whole load).
  speech::SpeechEngine::instance();
  LoadScriptFile();
}

void clsTapi::release(std::function<void()> done) {
  // A call that ended while its step still waited (for its scripts, a mail,
  // a query) has its row written now: its queued disconnection is dropped
  // below with the step.
  if (rowPending_) saveCallRow();
  // From here on the line's call events are dropped: a call that the stop
  // hangs up gets no call-log row.
  releasing_ = true;
  steps_.dropQueuedEvents();
  cancelStep();
  inputTimer_.stop();
  recordTimer_.stop();
  interpreter_.StopRecording();
  line_.release(std::move(done));
}
