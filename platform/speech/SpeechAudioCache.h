#pragma once

#include <QCache>
#include <QString>
#include <QVector>
#include <mutex>
#include <optional>

namespace speech {

class SpeechRequest;

// Recently synthesised texts, so that a prompt spoken on many calls (with the
// same voice, rate and volume) is synthesised once. Bounded in memory; safe
// to use from any thread.
class SpeechAudioCache {
 public:
  explicit SpeechAudioCache(qsizetype maxBytes);

  std::optional<QVector<qint16>> find(const SpeechRequest& request);
  void insert(const SpeechRequest& request, const QVector<qint16>& samples);

 private:
  static QString keyFor(const SpeechRequest& request);

  std::mutex mutex_;
  QCache<QString, QVector<qint16>> cache_;
};

}  // namespace speech
