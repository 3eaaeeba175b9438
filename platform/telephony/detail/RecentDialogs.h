#pragma once

#include <QtGlobal>
#include <chrono>
#include <deque>
#include <unordered_map>

namespace telephony {

// The dialogs of a line's recent incoming calls, from the moment a call is
// offered until kKeptAfterEnd after it ended, so that a copy of a call's
// INVITE that the network delivers late (after the stack has dropped the
// finished transaction) is known as a copy and never starts a second call.
// Each dialog is kept as a keyed 64-bit digest of its Call-ID and the
// caller's From tag: a few dozen bytes instead of the stack's ~10 kB
// transaction. Ended dialogs expire in time order; at most kCapacity are
// kept, the oldest going first.
class RecentDialogs {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a copy can still arrive: an INVITE is retransmitted for 64*T1.
  static constexpr std::chrono::milliseconds kKeptAfterEnd{32000};
  static constexpr std::size_t kCapacity = 8192;

  static quint64 keyOf(const char* callId, const char* fromTag);

  // A call was offered with this dialog: known until ended() + kKeptAfterEnd.
  void add(quint64 key);
  void ended(quint64 key, Clock::time_point now);
  bool contains(quint64 key, Clock::time_point now);
  // True the first time it is asked for a known dialog: a copy is logged
  // once, however many the caller sends.
  bool firstCopy(quint64 key);
  std::size_t size() const { return known_.size(); }

 private:
  void expire(Clock::time_point now);

  struct Expiry {
    Clock::time_point at;
    quint64 key;
  };
  std::unordered_map<quint64, bool> known_;  // the key, and whether a copy was seen
  std::deque<Expiry> ending_;                // ended dialogs, the earliest first
};

}  // namespace telephony
