#pragma once

#include <QString>

// Why a preview could not start: a number the author can quote when asking
// for help, and what went wrong.
struct PreviewFailure {
  // The numbers of the failures the designer's previews report.
  static constexpr int kNoSoundDevice = 1;
  static constexpr int kSpeechFailed = 2;
  static constexpr int kWaveFileFailed = 3;

  int number = 0;
  QString description;

  // As the author sees it: the number, a blank and the description.
  QString text() const { return QString::number(number) + QLatin1Char(' ') + description; }
};

// Plays prompt previews on the local sound device: a text spoken by the
// synthesiser or a wave file. Both return at once; the audio plays on.
// Tests put a recording stand-in in its place.
class PromptPreview {
 public:
  virtual ~PromptPreview() = default;

  virtual int installedVoiceCount() = 0;
  // False with the reason in *failure when the preview cannot start.
  virtual bool speakText(const QString& text, PreviewFailure* failure) = 0;
  virtual bool playWaveFile(const QString& path, PreviewFailure* failure) = 0;
};
