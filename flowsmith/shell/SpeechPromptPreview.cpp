/*
 * Previews prompts through the speech layer: a device output opened on first use and kept open,
 * and a voice that speaks text or a wave file asynchronously into it. Failures come back as false,
 * with a number and description when a PreviewFailure was passed.
 */
#include "SpeechPromptPreview.h"

#include "platform/speech/Voice.h"
#include "platform/speech/VoiceCatalog.h"
#include "platform/speech/device/DeviceOutput.h"

namespace {

// Always false, so callers can return it directly.
bool fail(PreviewFailure* failure, int number, const QString& description) {
  if (failure) *failure = PreviewFailure{number, description};
  return false;
}

}  // namespace

SpeechPromptPreview::SpeechPromptPreview() = default;
SpeechPromptPreview::~SpeechPromptPreview() = default;

int SpeechPromptPreview::installedVoiceCount() { return speech::VoiceCatalog::installed().Count(); }

bool SpeechPromptPreview::openOutput(PreviewFailure* failure) {
  if (!output_) output_ = std::make_unique<speech::DeviceOutput>();
  // An output already open is reused; otherwise each call tries once to open it.
  if (output_->isOpen() || output_->open()) return true;
  return fail(failure, PreviewFailure::kNoSoundDevice, output_->errorString());
}

void SpeechPromptPreview::newVoice() {
  voice_ = std::make_unique<speech::Voice>();
  voice_->setOutput(output_.get());
  voice_->setVolume(speech::Voice::kMaxVolume);
  voice_->setRate(0);
}

bool SpeechPromptPreview::speakText(const QString& text, PreviewFailure* failure) {
  if (!openOutput(failure)) return false;
  newVoice();
  // A non-zero result from Speak counts as success.
  if (voice_->Speak(text, speech::Voice::SVSFlagsAsync) != 0) return true;
  return fail(failure, PreviewFailure::kSpeechFailed, voice_->errorString());
}

bool SpeechPromptPreview::playWaveFile(const QString& path, PreviewFailure* failure) {
  if (!openOutput(failure)) return false;
  // Reuses the last voice, including one made by speakText.
  if (!voice_) newVoice();
  if (voice_->SpeakStream(path, speech::Voice::SVSFlagsAsync) != 0) return true;
  return fail(failure, PreviewFailure::kWaveFileFailed, voice_->errorString());
}
