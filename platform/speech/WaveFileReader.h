#pragma once

#include <QString>
#include <QVector>

namespace speech {

// Reads a wave file of any common encoding (PCM 8/16/24/32-bit, float,
// mu-law, A-law; any rate; mono or stereo) as 8 kHz mono 16-bit audio, the
// form every output of a voice plays.
class WaveFileReader {
 public:
  static constexpr int kOutputRate = 8000;

  explicit WaveFileReader(QString path);

  // Checks that the file exists and is audio libsndfile can decode, without
  // reading the samples. False with errorString() set otherwise.
  bool check();

  // Reads, mixes down to mono and converts to 8 kHz. False with errorString()
  // set when the file cannot be read.
  bool read(QVector<qint16>& samples);

  QString errorString() const { return error_; }

 private:
  bool fail(const QString& reason);

  QString path_;
  QString error_;
};

}  // namespace speech
