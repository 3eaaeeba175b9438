/*
 * Implements the process-wide gate that every line shares. Each INVITE a line refuses goes through
 * park(), and each call that ends unanswered goes through noteUnansweredCall(); both add to one
 * list of refusal times, which full() trims to kKeptMs. Past the limit, INVITEs wait in parked_,
 * or in plugs_ once parked_ holds kParkedLimit. A timer started by hold() or noteUnansweredCall()
 * runs serve(), which answers them with 503 as room opens or as their longest wait runs out.
 */
#include "InviteFloodGate.h"

#include <algorithm>

#include "SofiaTypes.h"
#include "TelephonyLog.h"
#include "platform/telephony/TelephonyAddress.h"

namespace telephony {

int InviteFloodGate::refusalLimit_ = TelephonyAddress::kRefusalLimit;

namespace {
// Held weakly, so the gate dies with the last line that holds it, and acquire() then makes a fresh
// one with empty queues.
std::weak_ptr<InviteFloodGate>& theGate() {
  static std::weak_ptr<InviteFloodGate> gate;
  return gate;
}
}  // namespace

std::shared_ptr<InviteFloodGate> InviteFloodGate::acquire() {
  std::shared_ptr<InviteFloodGate> gate = theGate().lock();
  if (!gate) {
    gate.reset(new InviteFloodGate);
    theGate() = gate;
  }
  return gate;
}

void InviteFloodGate::setRefusalLimit(int limit) { refusalLimit_ = limit; }

InviteFloodGate::InviteFloodGate() {
  clock_.start();
  serveTimer_.setInterval(kServeIntervalMs);
  connect(&serveTimer_, &QTimer::timeout, this, &InviteFloodGate::serve);
}

// Every line releases itself before its stack goes, so nothing is parked.
InviteFloodGate::~InviteFloodGate() = default;

bool InviteFloodGate::park(const void* lineKey, const QString& lineName, nua_handle_s* handle) {
  const qint64 now = clock_.elapsed();
  if (!full(now)) {
    // The refusal the line sends now is counted, so it is already in the count the next INVITE
    // meets.
    refusals_.push_back(now);
    return false;
  }
  noteOverloadedLine(lineKey, lineName);
  // For example, with 32 INVITEs already parked, the 33rd becomes a plug and may wait up to
  // kKeptMs instead of kLongestParkMs.
  hold(parked_.size() < kParkedLimit ? parked_ : plugs_, lineKey, handle, now);
  return true;
}

void InviteFloodGate::noteUnansweredCall(const void* lineKey, const QString& lineName) {
  const qint64 now = clock_.elapsed();
  // Checked before this call is counted, so the call that brings the count to the limit leaves its
  // line open, and a later one closes it.
  const bool overloaded = full(now);
  refusals_.push_back(now);
  if (!overloaded) return;
  closedLines_.insert(lineKey);
  noteOverloadedLine(lineKey, lineName);
  // The overload lasts while calls the flood starts end unanswered.
  lastParked_ = now;
  if (!serveTimer_.isActive()) serveTimer_.start();
}

void InviteFloodGate::noteOverloadedLine(const void* lineKey, const QString& lineName) {
  // Warns once per line per overload, since endOverload() empties lines_.
  if (lines_.contains(lineKey)) return;
  lines_.insert(lineKey, lineName);
  qCWarning(lcTelephony).noquote()
      << QStringLiteral("%1: too many calls at once: refusing new INVITEs without keeping them")
             .arg(lineName);
}

void InviteFloodGate::hold(std::deque<Parked>& queue, const void* lineKey, nua_handle_s* handle,
                           qint64 now) {
  lastParked_ = now;
  queue.push_back({handle, lineKey, now});
  if (!serveTimer_.isActive()) serveTimer_.start();
}

void InviteFloodGate::forget(nua_handle_s* handle) {
  const auto matches = [handle](const Parked& p) { return p.handle == handle; };
  parked_.erase(std::remove_if(parked_.begin(), parked_.end(), matches), parked_.end());
  plugs_.erase(std::remove_if(plugs_.begin(), plugs_.end(), matches), plugs_.end());
}

void InviteFloodGate::releaseLine(const void* lineKey) {
  for (std::deque<Parked>* queue : {&parked_, &plugs_}) {
    const auto ofLine = [lineKey](const Parked& p) { return p.line == lineKey; };
    for (const Parked& p : *queue)
      if (ofLine(p)) answer(p.handle);
    queue->erase(std::remove_if(queue->begin(), queue->end(), ofLine), queue->end());
  }
  lines_.remove(lineKey);
  closedLines_.remove(lineKey);
}

bool InviteFloodGate::full(qint64 now) {
  while (!refusals_.empty() && now - refusals_.front() >= kKeptMs) refusals_.pop_front();
  // A negative limit counts as 0, so full() is always true and every refused INVITE is parked.
  return refusals_.size() >= std::size_t(std::max(refusalLimit_, 0));
}

void InviteFloodGate::serve() {
  const qint64 now = clock_.elapsed();
  answerDue(parked_, now, kLongestParkMs);
  answerDue(plugs_, now, kKeptMs);
  // For example, if the last INVITE was parked at 10000 ms, the overload ends at the first serve()
  // at or after 15000 ms with both queues empty.
  if (parked_.empty() && plugs_.empty() && now - lastParked_ >= kQuietMs) endOverload();
}

void InviteFloodGate::answerDue(std::deque<Parked>& queue, qint64 now, qint64 longestWaitMs) {
  // Each answer is pushed back as a new refusal, so with a limit of 10 and 9 kept, one INVITE goes
  // out and the rest wait until they have waited their longest.
  while (!queue.empty() && (!full(now) || now - queue.front().since >= longestWaitMs)) {
    nua_handle_s* handle = queue.front().handle;
    queue.pop_front();
    answer(handle);
    refusals_.push_back(now);
  }
}

void InviteFloodGate::endOverload() {
  serveTimer_.stop();
  for (const QString& lineName : std::as_const(lines_))
    qCInfo(lcTelephony).noquote()
        << QStringLiteral("%1: no longer too many calls at once: INVITEs are answered again")
               .arg(lineName);
  lines_.clear();
  closedLines_.clear();
}

void InviteFloodGate::answer(nua_handle_s* handle) {
  nua_respond(handle, SIP_503_SERVICE_UNAVAILABLE, SIPTAG_RETRY_AFTER_STR(kRetryAfterSeconds),
              TAG_END());
}

}  // namespace telephony
