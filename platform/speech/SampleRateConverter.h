#pragma once

#include <QVector>

struct SpeexResamplerState_;

namespace speech {

// Converts 16-bit mono audio from one rate to another with speexdsp, piece by
// piece. Over a whole run the result has exactly ceil(n * toRate / fromRate)
// samples for n samples in, so audio keeps its length to the sample whatever
// rate it came at.
class SampleRateConverter {
 public:
  SampleRateConverter(int fromRate, int toRate);
  ~SampleRateConverter();
  SampleRateConverter(const SampleRateConverter&) = delete;
  SampleRateConverter& operator=(const SampleRateConverter&) = delete;

  // The converted audio that is ready for this piece of input.
  QVector<qint16> process(const qint16* samples, qsizetype count);
  // The rest, after the last piece.
  QVector<qint16> finish();

  // Converts a whole piece of audio in one go.
  static QVector<qint16> convert(const QVector<qint16>& samples, int fromRate, int toRate);
  // Samples an input of n samples at fromRate turns into at toRate.
  static qsizetype convertedLength(qsizetype n, int fromRate, int toRate);

 private:
  void feed(const qint16* input, qsizetype count, QVector<qint16>& output);

  int fromRate_;
  int toRate_;
  SpeexResamplerState_* state_ = nullptr;
  qint64 consumed_ = 0;
  qint64 produced_ = 0;
};

}  // namespace speech
