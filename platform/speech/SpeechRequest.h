#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace speech {

// One piece of audio to render on the speech thread (a text to synthesise or
// a wave file to read), with the way its samples get back to the thread of
// the object that asked. Shared between that object and the speech thread.
class SpeechRequest : public std::enable_shared_from_this<SpeechRequest> {
 public:
  enum class Kind { Text, WaveFile };
  // Runs on the receiver's thread with the next piece of 8 kHz mono audio, in
  // order; the last piece has last set. error is set (on the last piece) when
  // the audio could not be rendered.
  using Completion = std::function<void(QVector<qint16> samples, QString error, bool last)>;

  static std::shared_ptr<SpeechRequest> text(QString text, QString voiceIdentifier,
                                             int wordsPerMinute, int volume, QObject* receiver,
                                             Completion done);
  static std::shared_ptr<SpeechRequest> waveFile(QString path, int volume, QObject* receiver,
                                                 Completion done);

  SpeechRequest(Kind kind, QString content, QObject* receiver, Completion done);

  Kind kind() const { return kind_; }
  // The text, or the wave file's path.
  const QString& content() const { return content_; }
  const QString& voiceIdentifier() const { return voiceIdentifier_; }
  int wordsPerMinute() const { return wordsPerMinute_; }
  // 0 (silent) to 100 (as recorded or synthesised).
  int volume() const { return volume_; }

  // From the receiver's thread: once this returns the completion never runs,
  // and a synthesis in progress stops early.
  void cancel();
  bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  // From the rendering thread: queues the completion on the receiver's thread.
  void deliver(QVector<qint16> samples, QString error, bool last);

  // The most audio a paced request has delivered and not yet played: about
  // six seconds, so a long text costs a few seconds of audio per call, not
  // all of its audio at once, and the playout never waits on the synthesiser.
  static constexpr qint64 kSamplesAhead = 6 * 8000;

  // From the receiver's thread, before the request is submitted: the
  // receiver reports with played() what became of the samples it got, and
  // synthesis stays at most kSamplesAhead ahead of that.
  void paceByPlayback();
  // From the receiver's thread: that many delivered samples were played or dropped.
  void played(qint64 samples);
  // From the rendering thread: while the request is paced and too far ahead,
  // keeps resume to call once it falls back (or is cancelled) and returns
  // true; otherwise returns false and resume is not kept.
  bool waitForPlayback(std::function<void()> resume);

  // From the rendering thread, before deliver: the shared decoded audio the
  // samples come from. The request holds it while its stream lives, so that
  // other calls playing the same file meanwhile find it decoded.
  void holdAudio(std::shared_ptr<const void> audio) { heldAudio_ = std::move(audio); }

 private:
  Kind kind_;
  QString content_;
  QString voiceIdentifier_;
  int wordsPerMinute_ = 0;
  int volume_ = 100;
  std::mutex mutex_;  // keeps the receiver alive while a completion is posted to it
  QObject* receiver_;
  Completion done_;
  std::atomic<bool> cancelled_{false};
  std::shared_ptr<const void> heldAudio_;
  // Under mutex_.
  bool paced_ = false;
  qint64 unplayed_ = 0;
  std::function<void()> resume_;
};

}  // namespace speech
