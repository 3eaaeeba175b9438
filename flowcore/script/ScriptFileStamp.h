#pragma once

#include <sys/stat.h>

#include <QFile>
#include <QString>
#include <ctime>

namespace flowcore {

// What identifies the content of a script file as it was read: the file it
// resolved to and that file's device, inode, size, modification and change
// times (or that there was no such file). Rewriting a file changes its change
// time even when its size and modification time are put back, and a symlink
// re-pointed or a file replaced by another changes the inode, so an equal
// stamp means the same content, with one exception the stamp itself shows:
// the kernel stamps files from a coarse clock, so two writes a few
// milliseconds apart may share a stamp; a stamp is relied on only once it is
// older than that clock's step when it was taken (isSettled).
struct ScriptFileStamp {
  QString stored;  // the name as written (the main script's or an "AddScript=" value)
  QString path;    // the file it resolved to
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  qint64 modifiedNs = 0;
  qint64 changedNs = 0;
  qint64 takenAtNs = 0;

  // The stamp of an opened file, from fstat on its descriptor.
  static ScriptFileStamp of(const QString& path, const struct stat& info) {
    ScriptFileStamp stamp = missing(path);
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    return stamp;
  }

  // The stamp of the file a path names now (symlinks followed). stat never
  // opens the file, so a pipe or a device cannot stall it.
  static ScriptFileStamp ofPath(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
      return missing(path);
    return of(path, info);
  }

  static ScriptFileStamp missing(const QString& path) {
    ScriptFileStamp stamp;
    stamp.path = path;
    stamp.takenAtNs = nowNs();
    return stamp;
  }

  // Same file, same content as far as the stamps tell (the names and the
  // moment of stamping aside).
  bool sameContentAs(const ScriptFileStamp& other) const {
    return path == other.path && exists == other.exists && device == other.device &&
           inode == other.inode && size == other.size && modifiedNs == other.modifiedNs &&
           changedNs == other.changedNs;
  }

  bool isSettled() const {
    constexpr qint64 kCoarseClockMarginNs = 100 * 1000000LL;
    if (!exists) return true;
    return changedNs < takenAtNs - kCoarseClockMarginNs &&
           modifiedNs < takenAtNs - kCoarseClockMarginNs;
  }

 private:
  static qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
  }
  static qint64 nowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
  }
};

}  // namespace flowcore
