#pragma once

#include <QString>

// Plays prompt previews on the local sound device: a text spoken by the
// synthesiser or a wave file. Both return at once; the audio plays on.
// Tests put a recording stand-in in its place.
class PromptPreview {
 public:
  virtual ~PromptPreview() = default;

  virtual int installedVoiceCount() = 0;
  // False with the reason in *error when the preview cannot start.
  virtual bool speakText(const QString& text, QString* error) = 0;
  virtual bool playWaveFile(const QString& path, QString* error) = 0;
};
