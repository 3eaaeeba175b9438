#include "SampleRateConverter.h"

#include <speex/speex_resampler.h>

namespace speech {

namespace {
constexpr int kQuality = SPEEX_RESAMPLER_QUALITY_DEFAULT;
constexpr qsizetype kOutputBlock = 4096;
}  // namespace

SampleRateConverter::SampleRateConverter(int fromRate, int toRate)
    : fromRate_(fromRate), toRate_(toRate) {
  if (fromRate_ == toRate_) return;
  int error = 0;
  state_ = speex_resampler_init(1, fromRate_, toRate_, kQuality, &error);
  // Without skipping the filter's leading zeros the output would start late.
  if (state_) speex_resampler_skip_zeros(state_);
}

SampleRateConverter::~SampleRateConverter() {
  if (state_) speex_resampler_destroy(state_);
}

qsizetype SampleRateConverter::convertedLength(qsizetype n, int fromRate, int toRate) {
  return static_cast<qsizetype>((static_cast<qint64>(n) * toRate + fromRate - 1) / fromRate);
}

void SampleRateConverter::feed(const qint16* input, qsizetype count, QVector<qint16>& output) {
  // The resampler may take only part of the input per call.
  while (count > 0) {
    spx_uint32_t taken = static_cast<spx_uint32_t>(count);
    spx_uint32_t made = kOutputBlock;
    const qsizetype start = output.size();
    output.resize(start + kOutputBlock);
    speex_resampler_process_int(state_, 0, input, &taken, output.data() + start, &made);
    output.resize(start + made);
    if (taken == 0 && made == 0) break;
    input += taken;
    count -= taken;
  }
}

QVector<qint16> SampleRateConverter::process(const qint16* samples, qsizetype count) {
  consumed_ += count;
  QVector<qint16> output;
  if (!state_) {
    if (fromRate_ == toRate_) output = QVector<qint16>(samples, samples + count);
  } else {
    feed(samples, count, output);
  }
  produced_ += output.size();
  return output;
}

QVector<qint16> SampleRateConverter::finish() {
  QVector<qint16> output;
  if (state_) {
    // Zeros through the filter bring out the last of the audio.
    const QVector<qint16> flush(speex_resampler_get_input_latency(state_), 0);
    feed(flush.constData(), flush.size(), output);
  }
  const qint64 wanted = state_ ? convertedLength(consumed_, fromRate_, toRate_) : produced_;
  // Trimmed to the exact total (padded with silence should it come out short).
  output.resize(std::max<qint64>(0, wanted - produced_));
  produced_ = wanted;
  return output;
}

QVector<qint16> SampleRateConverter::convert(const QVector<qint16>& samples, int fromRate,
                                             int toRate) {
  SampleRateConverter converter(fromRate, toRate);
  QVector<qint16> output = converter.process(samples.constData(), samples.size());
  output.append(converter.finish());
  return output;
}

}  // namespace speech
