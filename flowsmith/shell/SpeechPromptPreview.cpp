#include "SpeechPromptPreview.h"

#include "platform/speech/device/DeviceOutput.h"
#include "platform/speech/Voice.h"
#include "platform/speech/VoiceCatalog.h"

SpeechPromptPreview::SpeechPromptPreview() = default;
SpeechPromptPreview::~SpeechPromptPreview() = default;

int SpeechPromptPreview::installedVoiceCount() { return speech::VoiceCatalog::installed().Count(); }

bool SpeechPromptPreview::openOutput(QString* error) {
  if (!output_) output_ = std::make_unique<speech::DeviceOutput>();
  if (output_->isOpen() || output_->open()) return true;
  if (error) *error = output_->errorString();
  return false;
}

void SpeechPromptPreview::newVoice() {
  voice_ = std::make_unique<speech::Voice>();
  voice_->setOutput(output_.get());
  voice_->setVolume(speech::Voice::kMaxVolume);
  voice_->setRate(0);
}

bool SpeechPromptPreview::speakText(const QString& text, QString* error) {
  if (!openOutput(error)) return false;
  newVoice();
  if (voice_->Speak(text, speech::Voice::SVSFlagsAsync) != 0) return true;
  if (error) *error = voice_->errorString();
  return false;
}

bool SpeechPromptPreview::playWaveFile(const QString& path, QString* error) {
  if (!openOutput(error)) return false;
  if (!voice_) newVoice();
  if (voice_->SpeakStream(path, speech::Voice::SVSFlagsAsync) != 0) return true;
  if (error) *error = voice_->errorString();
  return false;
}
