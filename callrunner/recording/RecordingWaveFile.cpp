#include "RecordingWaveFile.h"

#include <QLocale>
#include <QSaveFile>
#include <QtEndian>

namespace callrunner {

namespace {

constexpr quint16 kMuLawFormatTag = 7;
constexpr quint16 kChannels = 1;
constexpr quint16 kBitsPerSample = 8;
constexpr quint16 kBlockAlign = 1;
constexpr quint32 kFormatChunkSize = 16;

void appendLE32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

void appendLE16(QByteArray& out, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

}  // namespace

QByteArray RecordingWaveFile::header(quint32 dataSize) {
  QByteArray out;
  out.reserve(kHeaderSize);
  out.append("RIFF", 4);
  appendLE32(out, 36 + dataSize);
  out.append("WAVE", 4);
  out.append("fmt ", 4);
  appendLE32(out, kFormatChunkSize);
  appendLE16(out, kMuLawFormatTag);
  appendLE16(out, kChannels);
  appendLE32(out, kSampleRate);
  appendLE32(out, kSampleRate * kBlockAlign);
  appendLE16(out, kBlockAlign);
  appendLE16(out, kBitsPerSample);
  out.append("data", 4);
  appendLE32(out, dataSize);
  return out;
}

QString RecordingWaveFile::fileName(const QDateTime& localTime, int rowNo) {
  const QString stamp = QLocale::c().toString(localTime, QStringLiteral("M-d-yyyy--h-mm-ss--AP"));
  return stamp + QLatin1Char('-') + QString::number(rowNo) + QStringLiteral(".wav");
}

bool RecordingWaveFile::write(const QString& path, const QByteArray& samples, int* errorNumber,
                              QString* errorText) {
  QSaveFile file(path);
  // Without this a folder the process may not write into would make
  // QSaveFile fall back to writing the target in place.
  file.setDirectWriteFallback(false);
  // Set on the file being written, before it takes the final name.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                       file.write(header(static_cast<quint32>(samples.size()))) == kHeaderSize &&
                       file.write(samples) == samples.size() && file.commit();
  if (!written) {
    *errorNumber = static_cast<int>(file.error());
    *errorText = file.errorString();
    file.cancelWriting();
  }
  return written;
}

}  // namespace callrunner
