/*
 * Sends the session's timer events to the call's timers or to the outcomes bound, and turns input
 * and record ticks into interpreter steps run later through deliver(). Each tick sets a queued
 * flag, so ticks that arrive before the step runs count as one. The delivered lambda clears its
 * flag and checks its condition again, since the timer or the recording may have stopped by then.
 * StartRecording starts the record timer only once the recorder has accepted the call's media
 * session.
 */
#include <QTimerEvent>

#include "callrunner/kernel/StepError.h"
#include "callrunner/recording/CallRecorder.h"
#include "CallSession.h"
#include "callrunner/line/LineAddress.h"
#include "callrunner/line/LineStatusRow.h"

// The timers of the call (timers_) and the database bound (outcomes_) are
// basic timers on the session.
void CallSession::timerEvent(QTimerEvent* event) {
  const int id = event->timerId();
  // For a pause, take() also stops the timer, so a pause fires once; the input and record timers
  // keep firing until they are stopped.
  if (const auto timer = timers_.take(id)) {
    switch (*timer) {
      case CallTimers::Timer::Input:
        onInputTick();
        break;
      case CallTimers::Timer::Record:
        onRecordTick();
        break;
      case CallTimers::Timer::Pause:
        onPauseOver();
        break;
    }
  } else if (!outcomes_.takeTimerEvent(id)) {
    // An id that neither the call's timers nor the outcomes bound claims goes to the base class.
    QObject::timerEvent(event);
  }
}

void CallSession::setInputTimer(bool on) { timers_.setInput(on); }

void CallSession::onInputTick() {
  if (inputTickQueued_) return;  // ticks that pile up behind a step count once
  inputTickQueued_ = true;
  deliver([this] {
    inputTickQueued_ = false;
    // The input timer may have been switched off between the tick and this step.
    if (timers_.inputOn()) launch(StepKind::InputTick, interpreter_.inputTickStep());
  });
}

void CallSession::onRecordTick() {
  if (!record_.blnRecord) return;
  // The record timer fires at a fixed interval; a step is queued only once the recorder reports
  // the recording time used up.
  if (!recorder_->isTimeOver()) return;
  if (recordTickQueued_) return;
  recordTickQueued_ = true;
  deliver([this] {
    recordTickQueued_ = false;
    if (record_.blnRecord) launch(StepKind::RecordTimeOver, interpreter_.recordTimeOverStep());
  });
}

void CallSession::StartRecording() {
  // Cleared first, so a failed start leaves it false and later record ticks return at once.
  record_.blnRecord = false;
  if (call_ && call_->mediaSession() &&
      recorder_->StartWaveIn(call_->mediaSession(), record_.intRecordTime)) {
    log(QStringLiteral("Start Recording "));
    record_.blnRecord = true;
    timers_.startRecord();
    return;
  }
  // The module then moves on to its finish link.
  logGlobally(QStringLiteral("Unable to Start Recording "));
}

QString CallSession::saveRecording() {
  return recorder_->SaveFile(line_.files().strClAppPath, row_.rowNumber());
}
