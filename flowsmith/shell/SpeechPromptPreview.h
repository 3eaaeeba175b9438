#pragma once

#include <memory>

#include "PromptPreview.h"

namespace speech {
class DeviceOutput;
class Voice;
}  // namespace speech

// Previews through the speech layer: one shared voice playing into the
// default sound device. Each spoken text gets a new voice (so rate and
// volume start afresh); a wave file uses the shared voice, made on first use.
class SpeechPromptPreview : public PromptPreview {
 public:
  SpeechPromptPreview();
  ~SpeechPromptPreview() override;

  int installedVoiceCount() override;
  bool speakText(const QString& text, PreviewFailure* failure) override;
  bool playWaveFile(const QString& path, PreviewFailure* failure) override;

 private:
  bool openOutput(PreviewFailure* failure);
  void newVoice();

  std::unique_ptr<speech::DeviceOutput> output_;
  std::unique_ptr<speech::Voice> voice_;
};
