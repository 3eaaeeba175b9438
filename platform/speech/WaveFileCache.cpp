#include "WaveFileCache.h"

#include <sys/stat.h>

#include <QFile>

#include "WaveFileReader.h"

namespace speech {

bool WaveFileCache::stampOf(const QString& path, Stamp* stamp) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return false;
  stamp->size = status.st_size;
  stamp->modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp->inode = status.st_ino;
  stamp->device = status.st_dev;
  return true;
}

WaveFileCache::Samples WaveFileCache::find(const QString& path, const Stamp& stamp) {
  std::lock_guard lock(mutex_);
  const auto entry = entries_.constFind(path);
  if (entry == entries_.constEnd() || !(entry->stamp == stamp)) return nullptr;
  return entry->samples.lock();
}

WaveFileCache::Samples WaveFileCache::keep(const QString& path, const Stamp& stamp,
                                           Samples decoded) {
  std::lock_guard lock(mutex_);
  Entry& entry = entries_[path];
  // Another thread may have decoded the same version meanwhile: everyone
  // shares its copy, and this one goes.
  if (entry.stamp == stamp) {
    if (Samples held = entry.samples.lock()) return held;
  }
  entry.stamp = stamp;
  entry.samples = decoded;
  dropExpiredLocked();
  return decoded;
}

void WaveFileCache::dropExpiredLocked() {
  // Entries of files nobody plays any more; few enough (one per prompt file)
  // that a sweep on each decode costs nothing next to the decode.
  for (auto it = entries_.begin(); it != entries_.end();)
    it = it->samples.expired() ? entries_.erase(it) : std::next(it);
}

WaveFileCache::Samples WaveFileCache::read(const QString& path, QString* error) {
  Stamp before;
  if (stampOf(path, &before)) {
    if (Samples held = find(path, before)) return held;
  }
  WaveFileReader reader(path);
  auto decoded = std::make_shared<QVector<qint16>>();
  if (!reader.read(*decoded)) {
    *error = reader.errorString();
    return nullptr;
  }
  // Shared only when the file did not change while it was read: a file being
  // rewritten is decoded again by the next call.
  Stamp after;
  if (!stampOf(path, &after) || !(after == before)) return decoded;
  return keep(path, after, std::move(decoded));
}

bool WaveFileCache::check(const QString& path, QString* error) {
  Stamp stamp;
  if (stampOf(path, &stamp) && find(path, stamp)) return true;
  WaveFileReader reader(path);
  if (reader.check()) return true;
  *error = reader.errorString();
  return false;
}

}  // namespace speech
