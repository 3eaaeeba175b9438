#pragma once

#include <chrono>
#include <optional>

namespace telephony {

// Decides when a call's far end counts as gone without ending the call: the
// host or port its media was sent to keeps refusing it (ICMP unreachable)
// for kGoneAfter, and nothing came from the peer meanwhile. One refusal is
// not enough: a phone may open its port a moment late, and the refusals of a
// network link that comes back stop on their own.
class PeerRefusalWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kGoneAfter = std::chrono::seconds(5);

  // A packet sent to the peer was refused. True when the refusals have
  // lasted kGoneAfter; refusals that go on after that make a new spell,
  // reported again when it has lasted as long (the owner may have found the
  // peer still there).
  bool onRefused(Clock::time_point now);
  // A packet came from the peer: it is there, the refusals so far passed.
  void onPeerPacket();
  // The media goes to a new peer (or again to the same one).
  void reset();

 private:
  std::optional<Clock::time_point> firstRefusal_;
};

}  // namespace telephony
