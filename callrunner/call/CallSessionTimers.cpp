#include <QTimerEvent>

#include "callrunner/kernel/InputTimerRule.h"
#include "callrunner/kernel/StepError.h"
#include "callrunner/recording/CallRecorder.h"
#include "CallSession.h"
#include "callrunner/line/LineAddress.h"
#include "callrunner/line/LineStatusRow.h"

// The session's timers are basic timers rather than QTimer objects: a line
// keeps its session while idle, and each QTimer with its connection would
// cost the line about 400 bytes.
void CallSession::timerEvent(QTimerEvent* event) {
  const int id = event->timerId();
  if (id == inputTimer_.timerId()) {
    onInputTick();
  } else if (id == recordTimer_.timerId()) {
    onRecordTick();
  } else if (id == pauseTimer_.timerId()) {
    pauseTimer_.stop();
    onPauseOver();
  } else if (!outcomes_.takeTimerEvent(id)) {
    QObject::timerEvent(event);
  }
}

void CallSession::setInputTimer(bool on) {
  if (!on) {
    inputTimer_.stop();
  } else if (!inputTimer_.isActive()) {
    inputTimer_.start(InputTimerRule::kIntervalMs, Qt::PreciseTimer, this);
  }
}

void CallSession::onInputTick() {
  if (inputTickQueued_) return;  // ticks that pile up behind a step count once
  inputTickQueued_ = true;
  deliver([this] {
    inputTickQueued_ = false;
    if (inputTimer_.isActive()) launch(StepKind::InputTick, interpreter_.inputTickStep());
  });
}

void CallSession::onRecordTick() {
  if (!record_.blnRecord) return;
  if (!recorder_->isTimeOver()) return;
  if (recordTickQueued_) return;
  recordTickQueued_ = true;
  deliver([this] {
    recordTickQueued_ = false;
    if (record_.blnRecord) launch(StepKind::RecordTimeOver, interpreter_.recordTimeOverStep());
  });
}

void CallSession::StartRecording() {
  record_.blnRecord = false;
  if (call_ && call_->mediaSession() &&
      recorder_->StartWaveIn(call_->mediaSession(), record_.intRecordTime)) {
    log(QStringLiteral("Start Recording "));
    record_.blnRecord = true;
    recordTimer_.start(InputTimerRule::kRecordIntervalMs, Qt::PreciseTimer, this);
    return;
  }
  // The module then moves on to its finish link.
  logGlobally(QStringLiteral("Unable to Start Recording "));
}

QString CallSession::saveRecording() {
  return recorder_->SaveFile(line_.files().strClAppPath, row_.rowNumber());
}
