#include "InviteFloodGate.h"

#include <algorithm>

#include "SofiaTypes.h"
#include "TelephonyLog.h"

namespace telephony {

InviteFloodGate::InviteFloodGate(const QString& lineName, int limit, QObject* parent)
    : QObject(parent), lineName_(lineName), limit_(limit) {
  clock_.start();
  serveTimer_.setInterval(kServeIntervalMs);
  connect(&serveTimer_, &QTimer::timeout, this, &InviteFloodGate::serve);
}

bool InviteFloodGate::park(nua_handle_s* handle) {
  const qint64 now = clock_.elapsed();
  if (!full(now)) {
    refusals_.push_back(now);
    return false;
  }
  lastParked_ = now;
  parked_.push_back({handle, now});
  if (!overloaded_) {
    overloaded_ = true;
    qCWarning(lcTelephony).noquote()
        << QStringLiteral("%1: too many calls at once: refusing new INVITEs without keeping them")
               .arg(lineName_);
  }
  if (!serveTimer_.isActive()) serveTimer_.start();
  return true;
}

void InviteFloodGate::forget(nua_handle_s* handle) {
  parked_.erase(std::remove_if(parked_.begin(), parked_.end(),
                               [handle](const Parked& p) { return p.handle == handle; }),
                parked_.end());
}

void InviteFloodGate::answerAll() {
  while (!parked_.empty()) {
    answer(parked_.front().handle);
    parked_.pop_front();
  }
}

bool InviteFloodGate::full(qint64 now) {
  while (!refusals_.empty() && now - refusals_.front() >= kKeptMs) refusals_.pop_front();
  return refusals_.size() >= std::size_t(std::max(limit_, 0));
}

void InviteFloodGate::serve() {
  const qint64 now = clock_.elapsed();
  while (!parked_.empty() && (!full(now) || now - parked_.front().since >= kLongestParkMs)) {
    nua_handle_s* handle = parked_.front().handle;
    parked_.pop_front();
    answer(handle);
    refusals_.push_back(now);
  }
  if (parked_.empty() && now - lastParked_ >= kQuietMs) {
    serveTimer_.stop();
    overloaded_ = false;
    qCInfo(lcTelephony).noquote()
        << QStringLiteral("%1: no longer too many calls at once: INVITEs are answered again")
               .arg(lineName_);
  }
}

void InviteFloodGate::answer(nua_handle_s* handle) {
  nua_respond(handle, SIP_503_SERVICE_UNAVAILABLE, SIPTAG_RETRY_AFTER_STR(kRetryAfterSeconds),
              TAG_END());
}

}  // namespace telephony
