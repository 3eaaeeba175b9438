#pragma once

#include <QString>

namespace telephony {

// How long a call's session lasts without a refresh and which side refreshes
// it (RFC 4028), worked out from the requests and answers that carried the
// session timer's headers the same way the SIP stack works it out, so that
// the line refreshes when, and only when, the stack's own answers promised.
// The line supports timers, asks for none in its own requests, takes
// intervals from minimumSeconds() (shorter ones the stack refuses with 422)
// up to kLongestSeconds, and lets the caller refresh unless it asks the line
// to (RFC 4028's default for the answering side).
class SessionTimer {
 public:
  static constexpr unsigned kMinimumSeconds = 90;
  static constexpr unsigned kLongestSeconds = 1800;

  // The shortest interval lines take: kMinimumSeconds, unless a test set a
  // shorter one before starting its lines, to see sessions refreshed and
  // expiring within seconds.
  static unsigned minimumSeconds();
  static void setMinimumSeconds(unsigned seconds);

  enum class Refresher { None, Us, Peer };

  // The session timer's headers of one request or response.
  struct Headers {
    unsigned sessionExpires = 0;  // Session-Expires; 0 when absent
    QString refresher;            // its refresher parameter: "uac", "uas" or empty
    unsigned minSe = 0;           // Min-SE; 0 when absent
    bool supportsTimer = false;   // Supported: timer
    bool requiresTimer = false;   // Require: timer
  };

  // A request of the peer's (INVITE or re-INVITE); it counts once the
  // line's 2xx to it is acknowledged.
  void requestReceived(const Headers& request);
  // The peer's ACK of our 2xx: the request it acknowledges now sets the
  // timer. False when no request was waiting for it.
  bool acknowledged();
  // The peer's 2xx to a request of ours.
  void responseReceived(const Headers& response);

  Refresher refresher() const { return refresher_; }
  unsigned intervalSeconds() const { return interval_; }
  // When the line refreshes, counted from the last refresh: a third of the
  // interval, comfortably before the stack's own refresh (from half the
  // interval less 5 s), which would carry no session description.
  int refreshDelayMs() const { return int(interval_ * 1000 / 3); }
  // The far end should have refreshed by half the interval; a session it
  // has not refreshed this long after the last refresh has lapsed.
  bool peerLate(qint64 msSinceRefresh) const;
  QString describe() const;

 private:
  void negotiate(const Headers& message, bool weAnswered);

  Headers pending_;
  bool hasPending_ = false;
  bool peerSupportsTimer_ = false;  // once seen, kept for the dialog
  Refresher refresher_ = Refresher::None;
  unsigned interval_ = 0;
};

}  // namespace telephony
