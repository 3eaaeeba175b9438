/*
 * Keeps synthesised samples in a QCache bounded by their size in bytes and keyed by voice, rate,
 * volume and text; one mutex guards every lookup and insert.
 */
#include "SpeechAudioCache.h"

#include "SpeechRequest.h"

namespace speech {

SpeechAudioCache::SpeechAudioCache(qsizetype maxBytes) : cache_(maxBytes) {}

QString SpeechAudioCache::keyFor(const SpeechRequest& request) {
  // Fields are split by the 0x1f control character, with the text last, so voice "v", rate 175,
  // volume 100 and text "hi" give v, 175, 100, hi joined by it.
  return QStringLiteral("%1\x1f%2\x1f%3\x1f")
             .arg(request.voiceIdentifier())
             .arg(request.wordsPerMinute())
             .arg(request.volume()) +
         request.content();
}

std::optional<QVector<qint16>> SpeechAudioCache::find(const SpeechRequest& request) {
  std::lock_guard lock(mutex_);
  // Copied out under the lock, since the cache may evict and delete its entry once the lock is
  // released.
  if (const QVector<qint16>* samples = cache_.object(keyFor(request))) return *samples;
  return std::nullopt;
}

void SpeechAudioCache::insert(const SpeechRequest& request, const QVector<qint16>& samples) {
  const qsizetype bytes = std::max<qsizetype>(1, samples.size() * qsizetype(sizeof(qint16)));
  std::lock_guard lock(mutex_);
  // The cache owns the new vector and deletes it at once if its cost exceeds the limit.
  cache_.insert(keyFor(request), new QVector<qint16>(samples), bytes);
}

}  // namespace speech
