/*
 * Creates folders and files with owner-only modes set in the same call that makes them, and writes
 * whole buffers to an open descriptor. makeFolder makes missing parents first, so each one is
 * private before its child is made.
 */
#include "PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace lineconf {

bool PrivateFiles::makeFolder(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return true;
  const QString parent = info.absolutePath();
  // The root's parent path is the root itself, so this comparison ends the recursion there.
  if (parent != info.absoluteFilePath() && !makeFolder(parent)) return false;
  // The mode is given at creation: the folder is never open to others.
  if (::mkdir(QFile::encodeName(path).constData(), kFolderMode) == 0) return true;
  // Another process may have made the folder between the isDir check and mkdir; that still counts
  // as success.
  return errno == EEXIST && QFileInfo(path).isDir();
}

bool PrivateFiles::makeFile(const QString& path) {
  // O_EXCL leaves an existing file, and its permissions, untouched.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  return errno == EEXIST;
}

int PrivateFiles::writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked; the next round starts at done.
    const ssize_t written = ::write(fd, bytes.constData() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += written;
  }
  return 0;
}

}  // namespace lineconf
