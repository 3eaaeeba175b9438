#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

#include "SampleRateConverter.h"

namespace speech {

class SpeechRequest;

// A text on its way through the synthesiser. The text is synthesised one
// sentence at a time, and texts of different voices take turns sentence by
// sentence, so one voice's long paragraph holds another voice's prompt up by
// one sentence at most. The audio is converted to 8 kHz as it comes and
// passed on in pieces that double in length, so the first words play while
// the rest is still synthesised.
class SynthesisJob {
 public:
  SynthesisJob(std::shared_ptr<SpeechRequest> request, int synthesisRate);

  SpeechRequest& request() const { return *request_; }
  bool isCancelled() const;

  bool hasSentences() const { return !sentences_.isEmpty(); }
  QString takeSentence() { return sentences_.takeFirst(); }

  // Audio from the synthesiser, at its own rate.
  void add(const short* samples, int count);
  // The rest of the audio, once the last sentence is synthesised.
  QVector<qint16> finish();
  // The most audio kept for the cache: a minute of speech. A longer text
  // is synthesised anew each time rather than held whole in memory.
  static constexpr qsizetype kMostCachedSamples = 60 * 8000;
  // All the audio passed on, for the cache, while it is within the bound.
  bool isCacheable() const { return cacheable_; }
  const QVector<qint16>& whole() const { return whole_; }

  // Splits after each sentence's closing mark (".", "!", "?" before a blank).
  static QStringList sentencesOf(const QString& text);

 private:
  QVector<qint16> convertPending();
  void keepForCache(const QVector<qint16>& samples);

  std::shared_ptr<SpeechRequest> request_;
  QStringList sentences_;
  SampleRateConverter converter_;
  QVector<qint16> pending_;
  qsizetype nextPiece_;
  qsizetype longestPiece_;
  QVector<qint16> whole_;
  bool cacheable_ = true;
};

}  // namespace speech
