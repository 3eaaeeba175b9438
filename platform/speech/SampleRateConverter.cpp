#include "SampleRateConverter.h"

#include <speex/speex_resampler.h>

#include <memory>

namespace speech {

namespace {

constexpr int kQuality = SPEEX_RESAMPLER_QUALITY_DEFAULT;

struct ResamplerDeleter {
  void operator()(SpeexResamplerState* state) const { speex_resampler_destroy(state); }
};
using ResamplerPtr = std::unique_ptr<SpeexResamplerState, ResamplerDeleter>;

// Feeds all of input through the resampler, appending to output; the
// resampler may take only part of the input per call.
void feed(SpeexResamplerState* state, const qint16* input, spx_uint32_t count,
          QVector<qint16>& output) {
  while (count > 0) {
    spx_uint32_t consumed = count;
    const qsizetype room = 4096;
    const qsizetype start = output.size();
    output.resize(start + room);
    spx_uint32_t produced = room;
    speex_resampler_process_int(state, 0, input, &consumed, output.data() + start, &produced);
    output.resize(start + produced);
    if (consumed == 0 && produced == 0) break;  // cannot happen with a valid state
    input += consumed;
    count -= consumed;
  }
}

}  // namespace

qsizetype SampleRateConverter::convertedLength(qsizetype n, int fromRate, int toRate) {
  return static_cast<qsizetype>((static_cast<qint64>(n) * toRate + fromRate - 1) / fromRate);
}

QVector<qint16> SampleRateConverter::convert(const QVector<qint16>& samples, int fromRate,
                                             int toRate) {
  if (fromRate == toRate || samples.isEmpty()) return samples;
  int error = 0;
  ResamplerPtr state(speex_resampler_init(1, fromRate, toRate, kQuality, &error));
  if (!state) return {};
  // Without skipping the filter's leading zeros the output starts late; the
  // trailing zeros flush the filter so the end of the audio is not lost.
  speex_resampler_skip_zeros(state.get());
  const qsizetype wanted = convertedLength(samples.size(), fromRate, toRate);
  QVector<qint16> output;
  output.reserve(wanted + 4096);
  feed(state.get(), samples.constData(), static_cast<spx_uint32_t>(samples.size()), output);
  const QVector<qint16> flush(speex_resampler_get_input_latency(state.get()), 0);
  feed(state.get(), flush.constData(), static_cast<spx_uint32_t>(flush.size()), output);
  output.resize(wanted);  // pads with silence in the unlikely case it came out short
  return output;
}

}  // namespace speech
