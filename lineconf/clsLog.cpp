#include "clsLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ApplicationFolder.h"
#include "LogText.h"
#include "PrivateFiles.h"

namespace lineconf {
namespace {

// The process's hourly file stays open from one line to the next: opening
// it, and looking for its folder, for every line cost a busy call server's
// main thread more than its SIP work. The file is opened anew when the hour
// moves on, and when the file under its name is no longer the one open
// (deleted or moved away), so no line goes to a file no one can find.
class OpenLogFile {
 public:
  static OpenLogFile& instance() {
    static OpenLogFile file;
    return file;
  }

  int append(const QString& folder, const QString& path, const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0 && (path != path_ || !stillNamed())) close();
    if (fd_ < 0) {
      PrivateFiles::makeFolder(folder);
      const int error = open(path);
      if (error != 0) return error;
    }
    // O_APPEND: the kernel places each write() at the end of the file
    // atomically, so a line written in one call is never split by another
    // writer.
    return PrivateFiles::writeAll(fd_, bytes);
  }

 private:
  bool stillNamed() const {
    struct stat named {};
    return ::stat(encodedPath_.constData(), &named) == 0 && named.st_dev == device_ &&
           named.st_ino == inode_;
  }

  int open(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                          PrivateFiles::kFileMode);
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

  void close() {
    ::close(fd_);
    fd_ = -1;
  }

  std::mutex mutex_;
  int fd_ = -1;
  QString path_;
  QByteArray encodedPath_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// The name of the current hour's file for the system clock, worked out again
// only when the hour moves on: turning the time into local time, for every
// line, cost a busy call server's main thread dearly.
class CurrentHour {
 public:
  static CurrentHour& instance() {
    static CurrentHour hour;
    return hour;
  }

  QString fileName() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard lock(mutex_);
    if (now < fromMs_ || now >= untilMs_) {
      const QDateTime local = QDateTime::currentDateTime();
      const QDateTime start(local.date(), QTime(local.time().hour(), 0));
      name_ = clsLog::hourFileName(local);
      fromMs_ = std::min(start.toMSecsSinceEpoch(), now);
      untilMs_ = start.addSecs(3600).toMSecsSinceEpoch();
    }
    return name_;
  }

 private:
  std::mutex mutex_;
  QString name_;
  qint64 fromMs_ = 0;
  qint64 untilMs_ = 0;
};

void reportLostLine(const QString& path, int error, const QString& line) {
  std::fprintf(stderr, "clsLog: cannot write to %s (%s): %s\n", qPrintable(path),
               std::strerror(error), qPrintable(line));
}

}  // namespace

clsLog::clsLog() : clsLog(&QDateTime::currentDateTime) { systemClock_ = true; }

clsLog::clsLog(Clock clock)
    : clock_(std::move(clock)), logFileName_(logFolder() + QStringLiteral("/QvIVRS.Log")) {}

clsLog& clsLog::instance() {
  static clsLog log;
  return log;
}

QString clsLog::LogFileName() const {
  std::lock_guard lock(mutex_);
  return logFileName_;
}

void clsLog::setLogFileName(const QString& strLogFileName) {
  std::lock_guard lock(mutex_);
  logFileName_ = strLogFileName;
}

void clsLog::setLog(const QString& astrMess) { append(LogText::escaped(astrMess)); }

void clsLog::setLogLines(const QStringList& lines) {
  QStringList escaped;
  for (const QString& line : lines) escaped << LogText::escaped(line);
  append(escaped.join(QStringLiteral("\r\n")));
}

void clsLog::append(const QString& entry) {
  const QString folder = logFolder();
  const QString hour = systemClock_ ? CurrentHour::instance().fileName() : hourFileName(clock_());
  const QString path = folder + QLatin1Char('/') + hour;
  setLogFileName(path);
  const int error = OpenLogFile::instance().append(folder, path, entry.toUtf8() + "\r\n");
  if (error != 0) reportLostLine(path, error, entry);
}

void clsLog::DeleteLogFile() { QFile::remove(LogFileName()); }

QString clsLog::hourFileName(const QDateTime& localTime) {
  return localTime.toString(QStringLiteral("yyyyMMdd-HH")) + QStringLiteral(".Log");
}

QString clsLog::logFolder() { return applicationFolder() + QStringLiteral("/Log"); }

}  // namespace lineconf
