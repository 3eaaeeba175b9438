/*
 * Decodes an audio file through libsndfile into 8 kHz mono 16-bit samples. check() validates the
 * path and opens the file only for its format; read() runs check() first, opens the file again,
 * reads every frame as floats in blocks, averages the channels and converts the rate. Every
 * failure goes through fail(), which sets the error text and returns false.
 */
#include "WaveFileReader.h"

#include <sndfile.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>

#include "SampleRateConverter.h"

namespace speech {

namespace {

// Closes the file when its owning pointer goes, so each early return releases it.
struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// The count is in samples, not frames.
void appendFrames(QVector<float>& to, const float* from, qsizetype count) {
  const qsizetype start = to.size();
  to.resize(start + count);
  std::copy_n(from, count, to.data() + start);
}

// Averages the channels of interleaved frames (full scale +-1.0) into one
// channel of 16-bit samples; louder-than-full-scale floats are clipped.
QVector<qint16> mixToMono(const QVector<float>& interleaved, int channels) {
  // A trailing partial frame is dropped by the integer division.
  const qsizetype frames = interleaved.size() / channels;
  QVector<qint16> mono(frames);
  for (qsizetype frame = 0; frame < frames; ++frame) {
    float sum = 0;
    for (int channel = 0; channel < channels; ++channel)
      sum += interleaved[frame * channels + channel];
    // Example: stereo 0.8 and 0.6 average to 0.7, giving 22937; -1.0 gives -32767, never -32768.
    const float level = std::clamp(sum / channels, -1.0f, 1.0f);
    mono[frame] = static_cast<qint16>(std::lround(level * 32767.0f));
  }
  return mono;
}

// Keeps framesPerBlock at 64 or more (4096 / 64).
constexpr int kMaxChannels = 64;

}  // namespace

WaveFileReader::WaveFileReader(QString path) : path_(std::move(path)) {}

bool WaveFileReader::fail(const QString& reason) {
  error_ = QStringLiteral("cannot read wave file \"%1\": %2").arg(path_, reason);
  return false;
}

bool WaveFileReader::check() {
  const QFileInfo info(path_);
  // Only regular files: opening a pipe or a device would block or never end.
  if (!info.exists()) return fail(QStringLiteral("no such file"));
  if (!info.isFile()) return fail(QStringLiteral("not a regular file"));
  SF_INFO format{};
  SndfilePtr file(sf_open(QFile::encodeName(path_).constData(), SFM_READ, &format));
  // With a null handle libsndfile reports why the last open failed.
  if (!file) return fail(QString::fromLocal8Bit(sf_strerror(nullptr)));
  if (format.channels < 1 || format.channels > kMaxChannels || format.samplerate < 1)
    return fail(QStringLiteral("unsupported channel count or sample rate"));
  return true;
}

bool WaveFileReader::read(QVector<qint16>& samples) {
  if (!check()) return false;
  SF_INFO format{};
  SndfilePtr file(sf_open(QFile::encodeName(path_).constData(), SFM_READ, &format));
  if (!file) return fail(QString::fromLocal8Bit(sf_strerror(nullptr)));
  // Read as floats: libsndfile scales every integer encoding to +-1.0 and
  // leaves floating-point files at their own level.
  QVector<float> interleaved;
  // The frame count may be unknown (0 or less); then nothing is reserved.
  interleaved.reserve(format.frames > 0 ? format.frames * format.channels : 0);
  float block[4096];
  // Whole frames per block, e.g. 2048 for stereo.
  const sf_count_t framesPerBlock = static_cast<sf_count_t>(std::size(block)) / format.channels;
  sf_count_t got = 0;
  // Stops at zero frames, both at the end of the file and on an error; sf_error below tells them
  // apart.
  while ((got = sf_readf_float(file.get(), block, framesPerBlock)) > 0)
    appendFrames(interleaved, block, static_cast<qsizetype>(got * format.channels));
  if (sf_error(file.get()) != SF_ERR_NO_ERROR)
    return fail(QString::fromLocal8Bit(sf_strerror(file.get())));
  // Mixed first, so the rate conversion works on one channel.
  samples = SampleRateConverter::convert(mixToMono(interleaved, format.channels), format.samplerate,
                                         kOutputRate);
  return true;
}

}  // namespace speech
