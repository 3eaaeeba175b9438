#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QUdpSocket>

// The caller's side of a call's audio for the tests: a real UDP socket on
// loopback that sends mu-law RTP packets to a media session.
class RtpSender {
 public:
  RtpSender();

  quint16 port() const { return socket_.localPort(); }

  // Sends one 20 ms packet of payload type 0 (mu-law) to the given port.
  void sendFrame(const QByteArray& muLaw, quint16 toPort);

 private:
  QUdpSocket socket_;
  quint16 sequence_ = 1;
  quint32 timestamp_ = 160;
};
