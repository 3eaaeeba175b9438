#include "CallSession.h"

#include <QLocale>

#include "callrunner/line/LineAddress.h"
#include "callrunner/line/LineStatusRow.h"
#include "callrunner/recording/CallRecorder.h"
#include "lineconf/clsLog.h"
#include "platform/speech/Voice.h"

CallSession::CallSession(LineAddress& line, LineStatusRow& row, lineconf::clsLog& log,
                         QObject* parent)
    : QObject(parent),
      line_(line),
      row_(row),
      log_(log),
      scripts_(*this, line.files(), steps_, [this] { resumeStep(); }),
      timers_(*this),
      outcomes_(*this, steps_, [this] { resumeStep(); }) {
  recorder_ = std::make_unique<callrunner::CallRecorder>(log_);
}

CallSession::~CallSession() {
  releasing_ = true;
  steps_.dropQueuedEvents();
  cancelStep();
  delete voice_.data();
}

const LineFiles& CallSession::lineFiles() const { return line_.files(); }

QString CallSession::nowText() {
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  return locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
         locale.toString(now.time(), QLocale::LongFormat);
}

void CallSession::log(const QString& text) { log_.setLog(text); }

void CallSession::logLines(const QStringList& lines) { log_.setLogLines(lines); }

void CallSession::logGlobally(const QString& text) { lineconf::clsLog::instance().setLog(text); }

void CallSession::writeStatus(const QString& text) { row_.writeStatus(text); }

void CallSession::hangUp() {
  if (call_) call_->hangUp();
}

bool CallSession::callIsUp() const {
  return call_ && call_->state() != telephony::TelephonyCall::State::Disconnected;
}

void CallSession::release() {
  // A call that ended while its step still waited (for its scripts, a mail,
  // a query) has its row written now: its queued disconnection is dropped
  // below with the step.
  if (rowPending_) saveCallRow();
  // From here on the line's call events are dropped: a call that the stop
  // hangs up gets no call-log row.
  releasing_ = true;
  steps_.dropQueuedEvents();
  cancelStep();
  timers_.setInput(false);
  timers_.stopRecord();
  interpreter_.StopRecording();
}
