#include "AllocatorTrim.h"

#include <malloc.h>

#include <QCoreApplication>

#include "platform/telephony/TelephonyService.h"

namespace telephony {

AllocatorTrim& AllocatorTrim::instance() {
  static AllocatorTrim trim;
  return trim;
}

void AllocatorTrim::noteWork() {
  AllocatorTrim& trim = instance();
  if (!trim.timer_) {
    trim.timer_ = new QTimer(QCoreApplication::instance());
    trim.timer_->setSingleShot(true);
    trim.timer_->setInterval(TelephonyService::kMemoryReturnDelayMs);
    QObject::connect(trim.timer_, &QTimer::timeout, [&trim] { trim.onTimeout(); });
  }
  if (trim.timer_->isActive()) {
    trim.workSinceStart_ = true;
    return;
  }
  trim.workSinceStart_ = false;
  trim.timer_->start();
}

void AllocatorTrim::onTimeout() {
  malloc_trim(0);
  // Work after the start may still hold memory that expires later: trim
  // once more after it.
  if (workSinceStart_) {
    workSinceStart_ = false;
    timer_->start();
  }
}

}  // namespace telephony
