/*
 * Turns the input timer's and the record timer's ticks into steps of the line, and starts and
 * stops recording. Each tick sets a queued flag and hands a closure to deliver, so ticks that pile
 * up while one is pending count once. The closure checks again that its timer or recording is
 * still on before it launches the step. A time-out or a record time-over runs the script on from
 * the current module through runStep. StopRecording saves the file and writes its name into the
 * current module's RecordFileName.
 */
#include "FlowPath.h"
#include "InputTimerRule.h"
#include "StepError.h"
#include "callrunner/recording/CallRecorder.h"
#include "clsTapi.h"
#include "platform/speech/Voice.h"

void clsTapi::setInputTimer(bool on) {
  if (!on) {
    inputTimer_.stop();
  } else if (!inputTimer_.isActive()) {
    inputTimer_.start();
  }
}

void clsTapi::onInputTick() {
  if (inputTickQueued_) return;  // ticks that pile up behind a step count once
  inputTickQueued_ = true;
  deliver([this] {
    inputTickQueued_ = false;
    if (inputTimer_.isActive()) launch(StepKind::InputTick, inputTickStep());
  });
}

StepTask<void> clsTapi::inputTickStep() {
  switch (InputTimerRule::decide(record_)) {
    case InputTimerRule::Tick::RestartWhileSpeaking:
      record_.intTimerIntervalCounter = 0;
      break;
    case InputTimerRule::Tick::PlayBeep:
      record_.blnPlayBeep = false;
      co_await PlayPromptFile(record_.strBeepFileName, speech::Voice::SVSFDefault);
      log(QStringLiteral("IVR Timer :: Play Beep ") + record_.strBeepFileName);
      record_.intTimerIntervalCounter = 0;
      break;
    case InputTimerRule::Tick::TimeOut:
      setInputTimer(false);
      record_.intTimerIntervalCounter = 0;
      record_.lngTimeoutInterval = 0;
      stopSpeech();
      log(QStringLiteral("IVR Timer :: Timeout "));
      co_await runStep();
      break;
    case InputTimerRule::Tick::CountOn:
      break;
  }
  // Every tick adds one interval whatever the rule chose, so a counter reset to 0 above ends the
  // tick at kIntervalMs.
  record_.intTimerIntervalCounter += InputTimerRule::kIntervalMs;
}

void clsTapi::onRecordTick() {
  if (!record_.blnRecord) return;
  if (!recorder_->isTimeOver()) return;
  if (recordTickQueued_) return;
  recordTickQueued_ = true;
  deliver([this] {
    recordTickQueued_ = false;
    if (record_.blnRecord) launch(StepKind::RecordTimeOver, recordTimeOverStep());
  });
}

StepTask<void> clsTapi::recordTimeOverStep() {
  recordTimer_.stop();
  log(QStringLiteral("Record Timer :: Time over"));
  StopRecording();
  co_await runStep();
}

void clsTapi::StartRecording() {
  // Cleared first so that a failed start leaves recording off, and onRecordTick then does nothing.
  record_.blnRecord = false;
  if (call_ && call_->mediaSession() &&
      recorder_->StartWaveIn(call_->mediaSession(), record_.intRecordTime)) {
    log(QStringLiteral("Start Recording "));
    record_.blnRecord = true;
    recordTimer_.start();
    return;
  }
  // The module then moves on to its finish link.
  logGlobally(QStringLiteral("Unable to Start Recording "));
}

void clsTapi::StopRecording() {
  if (!record_.blnRecord) return;
  log(QStringLiteral("Stop Recording"));
  record_.blnRecord = false;
  recordTimer_.stop();
  record_.strRecordedFileName = recorder_->SaveFile(record_.strClAppPath, record_.intRowNo);
  FlowPath::appendSuffix(record_.strCallFlow,
                         FlowPath::recordedSuffix(record_.strRecordedFileName));
  if (const auto node = currentModule())
    writeCallValue(*node, QStringLiteral("RecordFileName"), record_.strRecordedFileName);
}
