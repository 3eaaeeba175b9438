#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <memory>
#include <mutex>

namespace speech {

// Wave files decoded once and shared: every call that plays a prompt while
// another still holds it gets the same read-only 8 kHz samples instead of
// decoding the file again. The cache holds no audio itself: the samples go
// with their last holder. A file is known by its path together with its
// size, modification time and inode, so a file changed or replaced on disk is
// decoded again. Safe to use from any thread.
class WaveFileCache {
 public:
  using Samples = std::shared_ptr<const QVector<qint16>>;

  // The file's samples as WaveFileReader::read gives them; null with *error
  // set when the file cannot be read.
  Samples read(const QString& path, QString* error);

  // Whether the file can be played, as WaveFileReader::check tells; a file
  // held decoded, unchanged since, is known good without opening it again.
  bool check(const QString& path, QString* error);

 private:
  // What tells one version of a file from another.
  struct Stamp {
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    Stamp stamp;
    std::weak_ptr<const QVector<qint16>> samples;
  };

  static bool stampOf(const QString& path, Stamp* stamp);
  Samples find(const QString& path, const Stamp& stamp);
  Samples keep(const QString& path, const Stamp& stamp, Samples decoded);
  void dropExpiredLocked();

  std::mutex mutex_;
  QHash<QString, Entry> entries_;
};

}  // namespace speech
