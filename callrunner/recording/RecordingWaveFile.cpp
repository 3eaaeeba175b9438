/*
 * Builds the 44-byte mu-law WAV header, the locale-independent recording name, and writes a
 * recording to disk. write() sizes the header from the samples, writes header then samples to
 * "<path>.part" and renames that onto the path, so the final name holds only a complete file. Any
 * failure is returned as the errno value and the system's text for it.
 */
#include "RecordingWaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QLocale>
#include <QtEndian>
#include <cerrno>
#include <cstring>

#include "lineconf/PrivateFiles.h"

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
  // The RIFF size counts every byte after this field: the 36 remaining header bytes plus the data,
  // e.g. 20000 data bytes give 20036.
  appendLE32(out, 36 + dataSize);
  out.append("WAVE", 4);
  out.append("fmt ", 4);
  appendLE32(out, kFormatChunkSize);
  appendLE16(out, kMuLawFormatTag);
  appendLE16(out, kChannels);
  appendLE32(out, kSampleRate);
  // Byte rate is sample rate times block align, 8000 × 1 = 8000.
  appendLE32(out, kSampleRate * kBlockAlign);
  appendLE16(out, kBlockAlign);
  appendLE16(out, kBitsPerSample);
  out.append("data", 4);
  appendLE32(out, dataSize);
  return out;
}

QString RecordingWaveFile::fileName(const QDateTime& localTime, int rowNo) {
  // The C locale fixes digits and the AM/PM text whatever the default locale is; 13:20:53 on 13
  // Dec 2026 gives "12-13-2026--1-20-53--PM".
  const QString stamp = QLocale::c().toString(localTime, QStringLiteral("M-d-yyyy--h-mm-ss--AP"));
  return stamp + QLatin1Char('-') + QString::number(rowNo) + QStringLiteral(".wav");
}

bool RecordingWaveFile::write(const QString& path, const QByteArray& samples, int* errorNumber,
                              QString* errorText) {
  // Written under a temporary name and renamed when complete, so a failed
  // save (a full disk) never leaves half a recording under the final name;
  // a failure reports the system's own error. Private to the server's user
  // from the start.
  const QByteArray target = QFile::encodeName(path);
  const QByteArray partial = target + ".part";
  int error = 0;
  const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                        lineconf::PrivateFiles::kFileMode);
  if (fd < 0) {
    error = errno;
  } else {
    error = lineconf::PrivateFiles::writeAll(fd, header(static_cast<quint32>(samples.size())));
    if (error == 0) error = lineconf::PrivateFiles::writeAll(fd, samples);
    // A close error counts only if nothing failed before it, so the first failure's errno is the
    // one reported.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(partial.constData(), target.constData()) != 0) error = errno;
    // Any failure after the open, a failed rename included, removes the partial file.
    if (error != 0) ::unlink(partial.constData());
  }
  // The error outputs are touched only on failure and are left as they were on success.
  if (error != 0) {
    *errorNumber = error;
    *errorText = QString::fromLocal8Bit(std::strerror(error));
  }
  return error == 0;
}

}  // namespace callrunner
