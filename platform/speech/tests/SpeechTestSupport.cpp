/*
 * Test helpers for the speech tests. writeTone makes a sine-tone sound file through libsndfile,
 * and rms measures the level of decoded 16-bit samples. waitUntil runs the Qt event loop until a
 * condition holds. EventLog connects to a Voice's StartStream and EndStream signals to record
 * their order and where each stream ended, so it must be built before the voice speaks.
 */
#include "SpeechTestSupport.h"

#include <sndfile.h>

#include <QFile>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "platform/speech/Voice.h"

namespace speechtest {

void writeTone(const QString& path, int format, int rate, int channels, qint64 frames,
               double amplitude) {
  // Zeroed so that libsndfile, in write mode, sees only the rate, channel count and format set
  // below.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  // With a null handle, sf_strerror reports why the last sf_open failed.
  if (!file) qFatal("cannot write %s: %s", qPrintable(path), sf_strerror(nullptr));
  // Every channel carries the same sine, so averaging channels keeps the amplitude while summing
  // them would double it.
  QVector<double> interleaved(frames * channels);
  for (qint64 frame = 0; frame < frames; ++frame)
    for (int channel = 0; channel < channels; ++channel)
      interleaved[frame * channels + channel] =
          amplitude * std::sin(2 * M_PI * 400.0 * double(frame) / rate);
  // The count is in frames, not samples. libsndfile scales doubles in [-1, 1] to the file's
  // encoding, so amplitude 0.5 peaks near 16384 in 16-bit PCM.
  sf_writef_double(file, interleaved.constData(), frames);
  sf_close(file);
}

double rms(const QVector<qint16>& samples) {
  // Empty input gives 0 rather than dividing by zero.
  if (samples.isEmpty()) return 0;
  double sum = 0;
  for (qint16 sample : samples) sum += double(sample) * sample;
  return std::sqrt(sum / samples.size());
}

// 20000 ms deadline; the condition is re-checked as events are processed.
bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

EventLog::EventLog(speech::Voice& voice, bool probes) {
  QObject::connect(&voice, &speech::Voice::StartStream, &voice,
                   [this](int number, qint64) { entries << QStringLiteral("S%1").arg(number); });
  QObject::connect(&voice, &speech::Voice::EndStream, &voice,
                   [this, &voice, probes](int number, qint64 position) {
                     entries << QStringLiteral("E%1").arg(number);
                     // A stream number that ends again overwrites its earlier position.
                     endPositions[number] = position;
                     if (probes)
                       QTimer::singleShot(0, &voice, [this] { entries << QStringLiteral("tick"); });
                   });
}

// Starts and "tick" entries are not counted.
int EventLog::ends() const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                        [](const QString& e) { return e.startsWith('E'); }));
}

}  // namespace speechtest

// Sums over distinct stream numbers only, as endPositions keeps one position per number.
qint64 speechtest::EventLog::endedBytes() const {
  qint64 sum = 0;
  for (qint64 position : endPositions) sum += position;
  return sum;
}
