/*
 * Gives each prompt of a set its own mu-law byte value so that played audio can be read back as
 * prompt names. write must run first: it fills names_ in the order that fixes each prompt's code,
 * writes one wave file of 800 equal samples per prompt and returns the script section naming them.
 * promptsIn then maps each run of one code back to a name.
 */
#include "MuLawPromptSet.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

// Loud positive mu-law codes, far from the code of silence (0xff).
constexpr quint8 kFirstCode = 0x81;

QStringList promptNames() {
  QStringList names;
  for (int n = 0; n <= 20; ++n) names << QString::number(n);
  for (int n = 30; n <= 90; n += 10) names << QString::number(n);
  names << "100"
        << "1000"
        << "1000000"
        << "1000000000";
  for (int month = 1; month <= 12; ++month) names << QStringLiteral("Month%1").arg(month);
  return names;
}

// A 44-byte wave header before the samples: format tag 7 marks mu-law, one channel, 8000 samples
// and 8000 bytes a second at one byte per sample.
QByteArray muLawWave(const QByteArray& samples) {
  QByteArray header(44, '\0');
  auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, header.data() + at); };
  auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, header.data() + at); };
  header.replace(0, 4, "RIFF");
  put32(4, 36 + samples.size());
  header.replace(8, 8, "WAVEfmt ");
  put32(16, 16);
  put16(20, 7);
  put16(22, 1);
  put32(24, 8000);
  put32(28, 8000);
  put16(32, 1);
  put16(34, 8);
  header.replace(36, 4, "data");
  put32(40, samples.size());
  return header + samples;
}

}  // namespace

QString MuLawPromptSet::write(const QString& folder) {
  names_ = promptNames();
  QDir().mkpath(folder);
  QString section = QStringLiteral("[LinkScript]\nType=98");
  for (int i = 0; i < names_.size(); ++i) {
    const QString path = QDir(folder).filePath(names_[i] + QStringLiteral(".wav"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(muLawWave(QByteArray(kPromptSamples, char(kFirstCode + i))));
    const QString key = names_[i].startsWith("Month") ? names_[i] : "FileName" + names_[i];
    section += QStringLiteral("\n%1=%2").arg(key, path);
  }
  return section;
}

QStringList MuLawPromptSet::promptsIn(const QByteArray& audio) const {
  QStringList heard;
  qsizetype at = 0;
  while (at < audio.size()) {
    // Silence (0xff) and any code below kFirstCode fall outside names_, so their runs add nothing.
    const int index = quint8(audio[at]) - kFirstCode;
    qsizetype end = at + 1;
    while (end < audio.size() && audio[end] == audio[at]) ++end;
    if (index >= 0 && index < names_.size()) {
      // Rounds to the nearest whole play: a run of 1200 samples gives (1200 + 400) / 800 = 2, and
      // one under 400 samples gives none.
      const qsizetype plays = (end - at + kPromptSamples / 2) / kPromptSamples;
      for (qsizetype n = 0; n < plays; ++n) heard << names_[index];
    }
    at = end;
  }
  return heard;
}
