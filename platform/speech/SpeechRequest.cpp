#include "SpeechRequest.h"

#include <algorithm>

namespace speech {

SpeechRequest::SpeechRequest(Kind kind, QString content, QObject* receiver, Completion done)
    : kind_(kind), content_(std::move(content)), receiver_(receiver), done_(std::move(done)) {}

std::shared_ptr<SpeechRequest> SpeechRequest::text(QString text, QString voiceIdentifier,
                                                   int wordsPerMinute, int volume,
                                                   QObject* receiver, Completion done) {
  auto request =
      std::make_shared<SpeechRequest>(Kind::Text, std::move(text), receiver, std::move(done));
  request->voiceIdentifier_ = std::move(voiceIdentifier);
  request->wordsPerMinute_ = wordsPerMinute;
  request->volume_ = volume;
  return request;
}

std::shared_ptr<SpeechRequest> SpeechRequest::waveFile(QString path, int volume, QObject* receiver,
                                                       Completion done) {
  auto request =
      std::make_shared<SpeechRequest>(Kind::WaveFile, std::move(path), receiver, std::move(done));
  request->volume_ = volume;
  return request;
}

void SpeechRequest::cancel() {
  std::function<void()> resume;
  {
    std::lock_guard lock(mutex_);
    cancelled_.store(true, std::memory_order_relaxed);
    receiver_ = nullptr;
    resume = std::move(resume_);
    resume_ = nullptr;
  }
  // A synthesis waiting for playback goes on at once, to see it is cancelled.
  if (resume) resume();
}

void SpeechRequest::paceByPlayback() {
  std::lock_guard lock(mutex_);
  paced_ = true;
}

void SpeechRequest::played(qint64 samples) {
  std::function<void()> resume;
  {
    std::lock_guard lock(mutex_);
    unplayed_ = std::max<qint64>(0, unplayed_ - samples);
    if (unplayed_ >= kSamplesAhead) return;
    resume = std::move(resume_);
    resume_ = nullptr;
  }
  if (resume) resume();
}

bool SpeechRequest::waitForPlayback(std::function<void()> resume) {
  std::lock_guard lock(mutex_);
  if (!paced_ || isCancelled() || unplayed_ < kSamplesAhead) return false;
  resume_ = std::move(resume);
  return true;
}

void SpeechRequest::deliver(QVector<qint16> samples, QString error, bool last) {
  std::lock_guard lock(mutex_);
  if (!receiver_ || isCancelled()) return;
  unplayed_ += samples.size();
  // Posted while the lock holds the receiver's owner off from cancelling; a
  // receiver deleted later drops its posted events with it, and a cancel
  // between posting and running is seen on the receiver's thread.
  QMetaObject::invokeMethod(
      receiver_,
      [self = shared_from_this(), samples = std::move(samples), error = std::move(error),
       last]() mutable {
        if (!self->isCancelled()) self->done_(std::move(samples), std::move(error), last);
      },
      Qt::QueuedConnection);
}

}  // namespace speech
