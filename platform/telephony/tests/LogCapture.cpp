#include "LogCapture.h"

#include <QMutex>

namespace {
QMutex mutex;
QStringList captured;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
  QMutexLocker lock(&mutex);
  captured.append(message);
}
}  // namespace

LogCapture::LogCapture() {
  QLoggingCategory::setFilterRules(QStringLiteral("ivr.telephony*=true"));
  QMutexLocker lock(&mutex);
  captured.clear();
  previous_ = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture() { qInstallMessageHandler(previous_); }

QStringList LogCapture::lines() const {
  QMutexLocker lock(&mutex);
  return captured;
}

bool LogCapture::contains(const QString& text) const {
  for (const QString& line : lines())
    if (line.contains(text)) return true;
  return false;
}
