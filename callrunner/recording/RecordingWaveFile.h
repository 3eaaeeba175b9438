#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace callrunner {

// The recording file: 8 kHz, 8-bit, mono mu-law audio behind the classic
// 44-byte RIFF header, named after the moment it is saved and the line's row.
class RecordingWaveFile {
 public:
  static constexpr int kHeaderSize = 44;
  static constexpr int kSampleRate = 8000;

  // The 44-byte header for dataSize bytes of samples (all numbers little-endian).
  static QByteArray header(quint32 dataSize);

  // "M-d-yyyy--h-mm-ss--AP-<row>.wav" in local time, e.g. 12-13-2026--1-20-53--PM-1.wav.
  // The pattern is fixed, so the name never depends on the machine's locale.
  static QString fileName(const QDateTime& localTime, int rowNo);

  // Writes header and samples to path. The file appears under its name only
  // once it is complete: it is written under a temporary name and renamed, so
  // a crash never leaves a half-written file posing as a recording. An
  // existing file of that name is replaced. On failure error holds the reason.
  static bool write(const QString& path, const QByteArray& samples, int* errorNumber,
                    QString* errorText);
};

}  // namespace callrunner
