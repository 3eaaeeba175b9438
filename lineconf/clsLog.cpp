#include "clsLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ApplicationFolder.h"
#include "LogText.h"
#include "PrivateFiles.h"

namespace lineconf {
namespace {

// Writes the whole buffer with O_APPEND: the kernel places each write() at the
// end of the file atomically, so a line written in one call is never split by
// another writer. Returns 0 or the errno of the failure.
int appendToFile(const QString& path, const QByteArray& bytes) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, PrivateFiles::kFileMode);
  if (fd < 0) return errno;
  int error = 0;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.constData() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += written;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

void reportLostLine(const QString& path, int error, const QString& line) {
  std::fprintf(stderr, "clsLog: cannot write to %s (%s): %s\n", qPrintable(path),
               std::strerror(error), qPrintable(line));
}

}  // namespace

clsLog::clsLog() : clsLog(&QDateTime::currentDateTime) {}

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
  PrivateFiles::makeFolder(folder);
  const QString path = folder + QLatin1Char('/') + hourFileName(clock_());
  setLogFileName(path);
  const int error = appendToFile(path, entry.toUtf8() + "\r\n");
  if (error != 0) reportLostLine(path, error, entry);
}

void clsLog::DeleteLogFile() { QFile::remove(LogFileName()); }

QString clsLog::hourFileName(const QDateTime& localTime) {
  return localTime.toString(QStringLiteral("yyyyMMdd-HH")) + QStringLiteral(".Log");
}

QString clsLog::logFolder() { return applicationFolder() + QStringLiteral("/Log"); }

}  // namespace lineconf
