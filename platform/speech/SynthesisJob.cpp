/*
 * Splits a request's text into sentences, then takes the synthesiser's samples as they come,
 * converts them to the output rate and delivers them to the request in growing pieces. add() is
 * called with each batch of synthesised audio and finish() once after the last sentence, to flush
 * what is pending plus the converter's tail. Every converted sample also passes through
 * keepForCache until the cache bound is passed.
 */
#include "SynthesisJob.h"

#include "SpeechEngine.h"
#include "SpeechRequest.h"

namespace speech {

SynthesisJob::SynthesisJob(std::shared_ptr<SpeechRequest> request, int synthesisRate)
    : request_(std::move(request)),
      sentences_(sentencesOf(request_->content())),
      converter_(synthesisRate, SpeechEngine::kOutputRate),
      nextPiece_(synthesisRate / 5),  // 200 ms of speech
      longestPiece_(synthesisRate * 4) {}

bool SynthesisJob::isCancelled() const { return request_->isCancelled(); }

QStringList SynthesisJob::sentencesOf(const QString& text) {
  QStringList sentences;
  qsizetype start = 0;
  // Stops one short of the end so the next character can be tested; a closing mark at the very end
  // falls to the final append.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    const QChar mark = text[i];
    if ((mark == '.' || mark == '!' || mark == '?') && text[i + 1].isSpace()) {
      sentences.append(text.mid(start, i + 1 - start));
      // The blank after the mark starts the next sentence: "Hi. Go!" gives "Hi." and " Go!".
      start = i + 1;
    }
  }
  sentences.append(text.mid(start));
  // Blank-only pieces go, so an empty or blank text yields no sentences.
  sentences.removeIf([](const QString& sentence) { return sentence.trimmed().isEmpty(); });
  return sentences;
}

void SynthesisJob::add(const short* samples, int count) {
  pending_.append(QVector<qint16>(samples, samples + count));
  // Counted in synthesiser samples: at 22050 Hz pieces go out at 4410, 8820, 17640 and so on.
  if (pending_.size() < nextPiece_) return;
  nextPiece_ = std::min(nextPiece_ * 2, longestPiece_);
  request_->deliver(convertPending(), {}, false);
}

QVector<qint16> SynthesisJob::finish() {
  QVector<qint16> rest = convertPending();
  const QVector<qint16> tail = converter_.finish();
  // The tail is kept separately because convertPending() already kept its own part.
  rest.append(tail);
  keepForCache(tail);
  return rest;
}

void SynthesisJob::keepForCache(const QVector<qint16>& samples) {
  if (!cacheable_) return;
  // Once the bound is passed the audio gathered so far is freed and nothing more is kept.
  if (whole_.size() + samples.size() > kMostCachedSamples) {
    cacheable_ = false;
    whole_ = {};
    return;
  }
  whole_.append(samples);
}

QVector<qint16> SynthesisJob::convertPending() {
  QVector<qint16> converted = converter_.process(pending_.constData(), pending_.size());
  pending_.clear();
  keepForCache(converted);
  return converted;
}

}  // namespace speech
