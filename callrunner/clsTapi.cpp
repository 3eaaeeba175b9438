#include "clsTapi.h"

#include <QLocale>

#include "InputTimerRule.h"
#include "StepError.h"
#include "callrunner/recording/CallRecorder.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/speech/Voice.h"
#include "platform/telephony/LineConfig.h"
#include "platform/telephony/TelephonyAddress.h"
#include "platform/telephony/TelephonyService.h"

clsTapi::clsTapi(CellWriter grid, QObject* parent) : QObject(parent), grid_(std::move(grid)) {
  record_.intcountRings = 0;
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

void clsTapi::writeCell(int column, const QString& text) {
  if (grid_) grid_(record_.intRowNo, column, text);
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
  record_.intRowNo = static_cast<qint16>(iRowNo);
  addressName_ = sAddress;

  tapi_ = new telephony::TelephonyService(this);
  QString error;
  if (!tapi_->initialize(sClAppPt, &error)) {
    // A failed start is logged and shown in the line's row; nothing else.
    log(QStringLiteral("<<Error>> Init Tapi :: Error :: %1 : %2")
            .arg(StepError::kObjectNotCreated)
            .arg(error));
    writeCell(kRowNumberColumn, QString::number(iRowNo));
    writeCell(kAddressColumn, sAddress);
    writeStatus(QStringLiteral("Error In Initializing TAPI Lines .... "));
    return;
  }
  log(QStringLiteral("Tapi Initialised"));
  // Only this line's own address is built, so that starting N lines builds
  // N address objects, not N for every line.
  const auto candidate = tapi_->address(sAddress);
  if (candidate && candidate->supportsMediaType(telephony::TelephonyAddress::kMediaTypeAudio) &&
      !telephony::LineConfig::isReservedName(candidate->name()))
    address_ = candidate;
  if (!address_) {
    logGlobally(QStringLiteral("Invalid Address ::") + sAddress);
    writeCell(kRowNumberColumn, QString::number(iRowNo));
    writeCell(kAddressColumn, sAddress);
    writeStatus(QStringLiteral("Device not found"));
    return;
  }
  log(QStringLiteral("Address :: ") + address_->name());
  writeCell(kRowNumberColumn, QString::number(iRowNo));
  writeCell(kAddressColumn, address_->name());
  connectLine();
  // A failed registration is logged and shown by itself; the line still
  // loads its scripts, though no call reaches it.
  RegisterNotification1();
  log(QStringLiteral("Token Number :: ") + QString::number(token_));
  // The synthesiser loads on the speech thread now, not when the first
  // caller's voice needs it (the answer waited the whole load).
  speech::SpeechEngine::instance();
  LoadScriptFile();
}

void clsTapi::RegisterNotification1() {
  log(QStringLiteral("Event Filter :: 98367"));
  if (token_ != 0) UnRegisterCallNotifications1();
  QString error;
  const int token = tapi_->registerCallNotifications(address_.data(), &error);
  if (token == 0) {
    log(QStringLiteral("<<Error>> Register Tapi :: Error :: %1 : %2")
            .arg(StepError::kInvalidArgument)
            .arg(error));
    writeStatus(QStringLiteral("Error In Initializing Device .... "));
    return;
  }
  token_ = token;
  log(QStringLiteral("Registration Token :: ") + QString::number(token_));
  writeStatus(QStringLiteral("Waiting for call ...."));
}

void clsTapi::UnRegisterCallNotifications1() {
  log(QStringLiteral("Unregister Tapi"));
  if (token_ != 0) {
    tapi_->unregisterNotifications(token_);
    token_ = 0;
    writeStatus(QStringLiteral("Idle ...."));
  } else {
    writeStatus(QStringLiteral("Error In Initializing Device ...."));
  }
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
  token_ = 0;
  if (!tapi_) {
    if (done) done();
    return;
  }
  connect(tapi_, &telephony::TelephonyService::shutdownFinished, this, [done = std::move(done)] {
    if (done) done();
  });
  tapi_->shutdown();
}
