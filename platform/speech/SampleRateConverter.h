#pragma once

#include <QVector>

namespace speech {

// Converts 16-bit mono audio from any rate to another with speexdsp. The
// result has exactly ceil(n * toRate / fromRate) samples, so a prompt keeps
// its length to the sample whatever rate it was recorded at.
class SampleRateConverter {
 public:
  static QVector<qint16> convert(const QVector<qint16>& samples, int fromRate, int toRate);

  // Samples an input of n samples at fromRate turns into at toRate.
  static qsizetype convertedLength(qsizetype n, int fromRate, int toRate);
};

}  // namespace speech
