#pragma once

#include <QString>

namespace telephony {

// Something the media thread hands to a session's owner thread.
struct MediaEvent {
  enum class Kind { ItemStarted, ItemFinished, Digit, Rejected, PeerGone };

  Kind kind = Kind::Digit;
  quint64 item = 0;        // ItemStarted, ItemFinished
  bool completed = false;  // ItemFinished
  char digit = 0;          // Digit
  QString reason;          // Rejected, PeerGone

  static MediaEvent started(quint64 item) { return {Kind::ItemStarted, item, false, 0, {}}; }
  static MediaEvent finished(quint64 item, bool completed) {
    return {Kind::ItemFinished, item, completed, 0, {}};
  }
  static MediaEvent key(char digit) { return {Kind::Digit, 0, false, digit, {}}; }
  static MediaEvent rejected(QString reason) {
    return {Kind::Rejected, 0, false, 0, std::move(reason)};
  }
  static MediaEvent peerGone(QString reason) {
    return {Kind::PeerGone, 0, false, 0, std::move(reason)};
  }
};

}  // namespace telephony
