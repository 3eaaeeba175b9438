#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A prompt set whose every prompt is 100 ms of one mu-law code of its own,
// written as mu-law wave files. What the server plays to a caller can then
// be read back as the names of the prompts, in order.
class MuLawPromptSet {
 public:
  static constexpr int kPromptSamples = 800;

  // Writes the files into folder and returns the "[LinkScript]" section
  // that names them (FileName0..20, 30..90, 100, 1000, 1000000, 1000000000,
  // Month1..12).
  QString write(const QString& folder);

  // The prompts heard in audio: each stretch of one prompt's code counts as
  // as many plays of it as its length holds.
  QStringList promptsIn(const QByteArray& audio) const;

 private:
  QStringList names_;  // index i has code kFirstCode + i
};
