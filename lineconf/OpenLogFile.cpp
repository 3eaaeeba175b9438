/*
 * Keeps one log file descriptor open across appends, under a mutex. The file is reopened when the
 * path changes or when the name no longer points at the open device and inode. After deferWrites
 * installs a request, append gathers bytes in pending_ and asks once per batch for flush().
 * flushLocked hands the batch to writeLocked, which reports failures on standard error.
 */
#include "OpenLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "PrivateFiles.h"

namespace lineconf {

OpenLogFile& OpenLogFile::instance() {
  static OpenLogFile file;
  return file;
}

void OpenLogFile::append(const QString& folder, const QString& path, const QByteArray& bytes) {
  std::unique_lock lock(mutex_);
  if (!flushRequest_) {
    writeLocked(folder, path, bytes);
    return;
  }
  // The hour moved on: what waits belongs to the previous hour's file.
  if (!pending_.isEmpty() && path != pendingPath_) flushLocked();
  const bool firstOfBatch = pending_.isEmpty();
  pendingFolder_ = folder;
  pendingPath_ = path;
  pending_ += bytes;
  if (pending_.size() >= kMaxPendingBytes) {
    flushLocked();
    return;
  }
  // Only the first line of a batch calls the request. The call is made with the mutex released, so
  // a request that runs flush() directly does not block on it.
  if (firstOfBatch) {
    const FlushRequest request = flushRequest_;
    lock.unlock();
    request();
  }
}

void OpenLogFile::deferWrites(FlushRequest request) {
  std::lock_guard lock(mutex_);
  // What waits is written before the request changes, so no batch is left without a request to
  // flush it.
  flushLocked();
  flushRequest_ = std::move(request);
}

void OpenLogFile::flush() {
  std::lock_guard lock(mutex_);
  flushLocked();
}

void OpenLogFile::flushLocked() {
  if (pending_.isEmpty()) return;
  const QByteArray lines = std::move(pending_);
  // Clearing after the move leaves pending_ empty whatever state the move left it in.
  pending_.clear();
  writeLocked(pendingFolder_, pendingPath_, lines);
}

void OpenLogFile::writeLocked(const QString& folder, const QString& path,
                              const QByteArray& bytes) {
  if (const int error = tryWriteLocked(folder, path, bytes); error != 0)
    std::fprintf(stderr, "clsLog: cannot write to %s (%s): %s\n", qPrintable(path),
                 std::strerror(error), bytes.trimmed().constData());
}

int OpenLogFile::tryWriteLocked(const QString& folder, const QString& path,
                                const QByteArray& bytes) {
  // A new path, such as the next hour's, or a file deleted or moved away closes the descriptor.
  // The open below then creates the file afresh.
  if (fd_ >= 0 && (path != path_ || !stillNamed())) close();
  if (fd_ < 0) {
    PrivateFiles::makeFolder(folder);
    const int error = open(path);
    if (error != 0) return error;
  }
  // O_APPEND: the kernel places each write() at the end of the file
  // atomically, so lines written in one call are never split by another
  // writer.
  return PrivateFiles::writeAll(fd_, bytes);
}

bool OpenLogFile::stillNamed() const {
  struct stat named {};
  return ::stat(encodedPath_.constData(), &named) == 0 && named.st_dev == device_ &&
         named.st_ino == inode_;
}

int OpenLogFile::open(const QString& path) {
  const QByteArray encoded = QFile::encodeName(path);
  const int fd =
      ::open(encoded.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, PrivateFiles::kFileMode);
  if (fd < 0) return errno;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  fd_ = fd;
  path_ = path;
  encodedPath_ = encoded;
  device_ = opened.st_dev;
  inode_ = opened.st_ino;
  return 0;
}

void OpenLogFile::close() {
  ::close(fd_);
  fd_ = -1;
}

}  // namespace lineconf
