/*
 * Escapes each entry, picks the hour's file from the clock and hands the bytes to the shared
 * OpenLogFile, which creates, writes and defers. Only the default constructor uses the cached hour
 * name of CurrentHour; an injected clock is asked again for every line. LogFileName only reports
 * the path the last entry went to.
 */
#include "clsLog.h"

#include <QFile>
#include <QTime>
#include <algorithm>

#include "ApplicationFolder.h"
#include "LogText.h"
#include "OpenLogFile.h"

namespace lineconf {
namespace {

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
    // Both bounds start at 0, so the first call always works the name out; a clock set back also
    // falls outside the range.
    if (now < fromMs_ || now >= untilMs_) {
      const QDateTime local = QDateTime::currentDateTime();
      const QDateTime start(local.date(), QTime(local.time().hour(), 0));
      name_ = clsLog::hourFileName(local);
      // Taking the smaller value keeps now inside the range even if start maps to a later instant,
      // so the next call does not work the name out again.
      fromMs_ = std::min(start.toMSecsSinceEpoch(), now);
      // At 09:40 start is 09:00, so the name holds until 10:00.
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

}  // namespace

// Only here is systemClock_ set, so only this constructor uses the cached hour.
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
  // The joining CR LF come after escaping, so they are the only raw breaks inside the entry.
  append(escaped.join(QStringLiteral("\r\n")));
}

void clsLog::append(const QString& entry) {
  const QString folder = logFolder();
  const QString hour = systemClock_ ? CurrentHour::instance().fileName() : hourFileName(clock_());
  const QString path = folder + QLatin1Char('/') + hour;
  setLogFileName(path);
  // The entry's one CR LF is added here, after escaping; the folder goes along so it can be
  // created when missing.
  OpenLogFile::instance().append(folder, path, entry.toUtf8() + "\r\n");
}

void clsLog::writeAfterEachTurn(std::function<void()> requestFlush) {
  OpenLogFile::instance().deferWrites(std::move(requestFlush));
}

void clsLog::flushWaitingLines() { OpenLogFile::instance().flush(); }

void clsLog::DeleteLogFile() { QFile::remove(LogFileName()); }

QString clsLog::hourFileName(const QDateTime& localTime) {
  return localTime.toString(QStringLiteral("yyyyMMdd-HH")) + QStringLiteral(".Log");
}

QString clsLog::logFolder() { return applicationFolder() + QStringLiteral("/Log"); }

}  // namespace lineconf
