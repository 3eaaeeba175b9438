#include "RecentDialogs.h"

#include <QByteArrayView>
#include <QHashFunctions>

namespace telephony {

// Keyed with the process's random hash seed, so a caller cannot choose a
// Call-ID whose digest matches another caller's dialog.
quint64 RecentDialogs::keyOf(const char* callId, const char* fromTag) {
  static_assert(sizeof(size_t) >= sizeof(quint64), "a 64-bit digest needs a 64-bit size_t");
  const size_t seed = QHashSeed::globalSeed();
  return qHashMulti(seed, QByteArrayView(callId ? callId : ""),
                    QByteArrayView(fromTag ? fromTag : ""));
}

void RecentDialogs::add(quint64 key) {
  known_.emplace(key, false);
}

void RecentDialogs::ended(quint64 key, Clock::time_point now) {
  expire(now);
  if (known_.find(key) == known_.end()) return;
  ending_.push_back({now + kKeptAfterEnd, key});
  // A line cannot hold more than one call at a time, but callers that hang
  // up at once could still fill this without end.
  while (ending_.size() > kCapacity) {
    known_.erase(ending_.front().key);
    ending_.pop_front();
  }
}

bool RecentDialogs::contains(quint64 key, Clock::time_point now) {
  expire(now);
  return known_.find(key) != known_.end();
}

bool RecentDialogs::firstCopy(quint64 key) {
  const auto found = known_.find(key);
  if (found == known_.end() || found->second) return false;
  found->second = true;
  return true;
}

void RecentDialogs::expire(Clock::time_point now) {
  while (!ending_.empty() && ending_.front().at <= now) {
    known_.erase(ending_.front().key);
    ending_.pop_front();
  }
}

}  // namespace telephony
