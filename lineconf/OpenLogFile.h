#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>

namespace lineconf {

// The process's hourly log file, kept open from one line to the next:
// opening it, and looking for its folder, for every line cost a busy call
// server's main thread more than its SIP work. The file is opened anew when
// the hour moves on, and when the file under its name is no longer the one
// open (deleted or moved away), so no line goes to a file no one can find.
//
// A process whose thread writes many lines per turn of its event loop can
// have them gathered and written together once the turn is over
// (deferWrites): one write and one look at the file's name instead of one of
// each per line. Each write still holds whole lines only, in the order they
// came, so other writers' lines never land inside one.
class OpenLogFile {
 public:
  // Asks for flush() to run soon, from any thread (once the writing thread's
  // event loop turns).
  using FlushRequest = std::function<void()>;

  static OpenLogFile& instance();

  // Writes bytes (whole lines) to path, making folder when missing; or, while
  // writes are deferred, keeps them for the next flush. Lines that cannot be
  // written are told on standard error, with the reason.
  void append(const QString& folder, const QString& path, const QByteArray& bytes);

  // From now on appended lines wait for flush(); request is called when the
  // first line of a batch arrives. An empty request writes every line at
  // once again (after writing what waits).
  void deferWrites(FlushRequest request);
  // Writes the lines that wait.
  void flush();

 private:
  // Past this, waiting lines are written at once rather than at the flush.
  static constexpr qsizetype kMaxPendingBytes = 64 * 1024;

  // Writes, and tells of lines it could not write.
  void writeLocked(const QString& folder, const QString& path, const QByteArray& bytes);
  int tryWriteLocked(const QString& folder, const QString& path, const QByteArray& bytes);
  void flushLocked();
  bool stillNamed() const;
  int open(const QString& path);
  void close();

  std::mutex mutex_;
  int fd_ = -1;
  QString path_;
  QByteArray encodedPath_;
  dev_t device_ = 0;
  ino_t inode_ = 0;

  FlushRequest flushRequest_;
  QString pendingFolder_;
  QString pendingPath_;
  QByteArray pending_;
};

}  // namespace lineconf
