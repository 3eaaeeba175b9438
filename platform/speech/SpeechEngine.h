#pragma once

#include <QString>
#include <QThreadPool>
#include <QVector>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SpeechAudioCache.h"
#include "VoiceToken.h"
#include "WaveFileCache.h"

namespace speech {

class SpeechRequest;
class SynthesisJob;

// The process's one speech thread. The synthesiser keeps its voice, rate and
// volume process-wide, cannot run on two threads at once and cannot be
// started twice, so this is the only place that calls it: it is started once,
// on this thread, and every text is synthesised here, the texts waiting
// taking turns sentence by sentence (see SynthesisJob). Wave files need no synthesiser: they are
// decoded on a small pool of their own, so a prompt file never waits behind a long synthesis.
class SpeechEngine {
 public:
  static constexpr int kOutputRate = 8000;

  // The engine, made on first use: that starts the speech thread, which
  // starts the synthesiser without making the caller wait.
  static SpeechEngine& instance();

  SpeechEngine(const SpeechEngine&) = delete;
  SpeechEngine& operator=(const SpeechEngine&) = delete;
  ~SpeechEngine();

  // The installed voices in their fixed order (see VoiceCatalog). The first
  // call waits until the speech thread has started the synthesiser.
  QVector<VoiceToken> voices();
  // Why the synthesiser could not start; empty when it runs.
  QString startError();

  // Queues a request; its completion runs on the receiver's thread.
  void submit(std::shared_ptr<SpeechRequest> request);

  // The wave files the calls are playing, decoded once for all of them.
  WaveFileCache& waveFiles() { return waveFiles_; }

 private:
  SpeechEngine();

  void run();
  void start();
  std::unique_ptr<SynthesisJob> next();
  // Puts a job with more to say back in turn, or sets it aside while its
  // audio is too far ahead of its playback.
  void requeue(std::unique_ptr<SynthesisJob> job);
  // Called by a request set aside once its playback caught up or it was cancelled.
  void resume(SynthesisJob* job);
  // Speaks the job's next sentence; true when it has more to say.
  bool synthesizeSentence(SynthesisJob& job);
  void decodeWaveFile(SpeechRequest& request);
  void selectVoice(const QString& identifier);

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<SynthesisJob>> queue_;
  // Set aside until their playback catches up; they hold the thread up for no one.
  std::vector<std::unique_ptr<SynthesisJob>> waiting_;
  bool stopping_ = false;
  SpeechAudioCache cache_;
  WaveFileCache waveFiles_;
  QThreadPool filePool_;

  // Written once by the speech thread before started_ is set.
  std::promise<void> startedPromise_;
  std::shared_future<void> started_;
  QVector<VoiceToken> voices_;
  QString startError_;
  int synthesisRate_ = 0;

  // Speech thread only.
  QString selectedVoice_;
};

}  // namespace speech
