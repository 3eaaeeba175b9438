#pragma once

#include <QString>

#include "callrunner/kernel/StepTask.h"

// What the caller hears and what is recorded of the caller: prompts spoken
// or played, and the recorder with the timer that watches its length.
class CallerMedia {
 public:
  virtual ~CallerMedia() = default;

  // Speaks text or plays a prompt file; with flags 0 the step waits until it
  // has been played. Nothing is played once the caller has hung up.
  virtual StepTask<void> PlayText(const QString& text, int flags) = 0;
  virtual StepTask<void> PlayPromptFile(const QString& path, int flags) = 0;
  // Stops what the voice is speaking and what is queued on it.
  virtual void stopSpeech() = 0;

  // Starts recording the caller for the record time of the call record
  // (blnRecord tells whether it started); saving answers the file's path.
  virtual void StartRecording() = 0;
  virtual QString saveRecording() = 0;
  // The record timer watches a recording's length.
  virtual void stopRecordTimer() = 0;
};
