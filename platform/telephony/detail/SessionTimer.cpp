#include "SessionTimer.h"

#include <atomic>

namespace telephony {

namespace {
std::atomic<unsigned> minimumInterval{SessionTimer::kMinimumSeconds};
}  // namespace

unsigned SessionTimer::minimumSeconds() { return minimumInterval.load(std::memory_order_relaxed); }

void SessionTimer::setMinimumSeconds(unsigned seconds) {
  minimumInterval.store(seconds, std::memory_order_relaxed);
}

void SessionTimer::requestReceived(const Headers& request) {
  pending_ = request;
  hasPending_ = true;
}

bool SessionTimer::acknowledged() {
  if (!hasPending_) return false;
  hasPending_ = false;
  negotiate(pending_, true);
  return true;
}

void SessionTimer::responseReceived(const Headers& response) { negotiate(response, false); }

// The stack's rules for the line's settings (timers supported, no interval
// of its own asked for): the message's Session-Expires, cut to the longest
// the line takes and raised to either side's minimum; no Session-Expires,
// no timer. The refresher named in the message wins ("uac" is the side that
// sent the request); a request naming none leaves it to its sender, as does
// an answer to our request naming none; a peer that never said it supports
// timers cannot refresh, so the line does.
void SessionTimer::negotiate(const Headers& message, bool weAnswered) {
  peerSupportsTimer_ = peerSupportsTimer_ || message.supportsTimer;
  unsigned interval = message.sessionExpires;
  if (interval > kLongestSeconds) interval = kLongestSeconds;
  if (interval != 0 && interval < minimumSeconds()) interval = minimumSeconds();
  if (interval != 0 && interval < message.minSe) interval = message.minSe;
  interval_ = interval;
  if (interval == 0) {
    refresher_ = Refresher::None;
    return;
  }
  const QString named = message.refresher.toLower();
  // "uac" names the request's sender: the peer when we answered.
  const Refresher uac = weAnswered ? Refresher::Peer : Refresher::Us;
  const Refresher uas = weAnswered ? Refresher::Us : Refresher::Peer;
  if (!peerSupportsTimer_)
    refresher_ = Refresher::Us;
  else if (message.sessionExpires != 0 && named == QLatin1String("uac"))
    refresher_ = uac;
  else if (message.sessionExpires != 0 && named == QLatin1String("uas"))
    refresher_ = uas;
  else if (message.sessionExpires != 0 && message.requiresTimer)
    refresher_ = Refresher::Us;  // the stack's reading of a bare "Require: timer"
  else
    refresher_ = uac;
}

bool SessionTimer::peerLate(qint64 msSinceRefresh) const {
  return refresher_ == Refresher::Peer && msSinceRefresh >= qint64(interval_) * 1000 / 2;
}

QString SessionTimer::describe() const {
  switch (refresher_) {
    case Refresher::Us:
      return QStringLiteral("refreshed by the line every %1 s").arg(refreshDelayMs() / 1000);
    case Refresher::Peer:
      return QStringLiteral("refreshed by the far end, expires after %1 s").arg(interval_);
    case Refresher::None:
      break;
  }
  return QStringLiteral("without a session timer");
}

}  // namespace telephony
