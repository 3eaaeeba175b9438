/*
 * Speaks to the caller through the session's voice. It ties the voice's stream start and end
 * signals to the record's message status and to resuming a step that waits for a prompt's end. It
 * plays text or a prompt file, waiting for the stream only when flags is 0, and starts the timers
 * that pause and event waits end on. Each play or pause returns at once when the caller is gone.
 */
#include "callrunner/kernel/StepError.h"
#include "CallSession.h"
#include "callrunner/line/LineAddress.h"
#include "lineconf/PathResolver.h"
#include "platform/speech/Voice.h"
#include "platform/telephony/TelephonyCall.h"

// The old voice is deleted first, so stream signals come from one voice only. The output is set
// here only when the call already has playout; otherwise answerCall sets it after answering.
void CallSession::createVoice() {
  delete voice_.data();
  voice_ = new speech::Voice(this);
  connect(voice_, &speech::Voice::StartStream, this,
          [this](int number, qint64) { onStartStream(number); });
  connect(voice_, &speech::Voice::EndStream, this,
          [this](int number, qint64) { onEndStream(number); });
  if (call_ && call_->playout()) voice_->setOutput(call_->playout());
}

void CallSession::applyVoiceSettings() {
  voice_->setRate(line_.settings().Rate);
  voice_->setVolume(line_.settings().Volume);
  const speech::VoiceCatalog voices = voice_->GetVoices();
  // A Voice setting outside the catalog falls back to item 0: with two voices, a setting of 3
  // picks the first. With no voices, none is set.
  if (line_.settings().Voice >= 0 && line_.settings().Voice < voices.Count())
    voice_->setVoice(voices.Item(line_.settings().Voice));
  else if (!voices.isEmpty())
    voice_->setVoice(voices.Item(0));
}

StepTask<void> CallSession::PlayText(const QString& text, int flags) {
  if (steps_.callerGone()) co_return;
  if (!voice_) {
    logGlobally(QStringLiteral("In playttsThe line has no voice %1").arg(StepError::kObjectNotSet));
    co_return;
  }
  if (voice_->GetVoices().isEmpty()) co_return;
  applyVoiceSettings();
  const int stream = voice_->Speak(text, flags);
  // A stream number of 0 means nothing was spoken; the error is logged only when the voice gives
  // text for it.
  if (stream == 0) {
    if (!voice_->errorString().isEmpty())
      logGlobally(QStringLiteral("In playtts") + voice_->errorString() +
                  QStringLiteral(" %1").arg(StepError::kObjectNotCreated));
    co_return;
  }
  // Any nonzero flags return without waiting for the stream's end.
  if (flags == 0) co_await waitForStream(stream);
}

StepTask<void> CallSession::PlayPromptFile(const QString& path, int flags) {
  if (steps_.callerGone()) co_return;
  // A blank path, or one ending in a slash, plays nothing and is not logged.
  if (path.trimmed().isEmpty() || path.endsWith(u'\\') || path.endsWith(u'/')) co_return;
  const QString file = lineconf::PathResolver::resolveFile(path, line_.files().strClAppPath);
  if (file.isEmpty()) co_return;
  if (!voice_) {
    logGlobally(
        QStringLiteral("In playbyttsThe line has no voice %1").arg(StepError::kObjectNotSet));
    co_return;
  }
  voice_->setVolume(line_.settings().Volume);
  const int stream = voice_->SpeakStream(file, flags);
  if (stream == 0) {
    logGlobally(QStringLiteral("In playbytts") + voice_->errorString() +
                QStringLiteral(" %1").arg(StepError::kInvalidArgument));
    co_return;
  }
  if (flags == 0) co_await waitForStream(stream);
}

void CallSession::stopSpeech() {
  if (voice_) voice_->Speak(QString(), speech::Voice::SVSFPurgeBeforeSpeak);
}

StepMachine::Wait CallSession::waitForStream(int streamNumber) {
  return steps_.waitFor(WaitFor::PromptEnd, quint64(streamNumber));
}

StepMachine::Wait CallSession::pause(int milliseconds) {
  // No timer is started once the caller is gone, but the wait is still returned.
  if (!steps_.callerGone()) timers_.startPause(milliseconds);
  return steps_.waitFor(WaitFor::Pause);
}

StepMachine::Wait CallSession::yieldToEvents() {
  // A 0 ms pause lets the line's queued events run before onPauseOver resumes the step.
  if (!steps_.callerGone()) timers_.startPause(0);
  return steps_.waitFor(WaitFor::Events);
}

// The status is 1 while a stream plays; it drops to 0 at its end or at disconnection.
void CallSession::onStartStream(int) { record_.sMessageStatus = 1; }

void CallSession::onEndStream(int streamNumber) {
  record_.sMessageStatus = 0;
  // A purge ends the streams before the awaited one too: any stream from
  // the awaited one on ends the wait.
  if (steps_.waitingFor() == WaitFor::PromptEnd &&
      quint64(streamNumber) >= steps_.awaitedRequest())
    resumeStep();
}
