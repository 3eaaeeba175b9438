#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace speech {
class Voice;
}

namespace speechtest {

// Writes a wave file of a 400 Hz tone in the given libsndfile format.
void writeTone(const QString& path, int format, int rate, int channels, qint64 frames,
               double amplitude = 0.5);

double rms(const QVector<qint16>& samples);

// Waits, running the event loop, until the condition holds (false after a
// generous deadline).
bool waitUntil(const std::function<bool()>& condition);

// Records a voice's events as "S<n>" and "E<n>". With probes on, every
// EndStream also posts a "tick" that lands after whatever the voice raises
// in the same turn of the event loop, so a gap between an end and the next
// start shows as a tick between them.
class EventLog {
 public:
  explicit EventLog(speech::Voice& voice, bool probes = false);
  QStringList entries;
  // The position each stream ended at, by stream number.
  QMap<int, qint64> endPositions;
  int ends() const;
  qint64 endedBytes() const;
};

}  // namespace speechtest
