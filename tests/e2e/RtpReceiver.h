#pragma once

#include <QByteArray>
#include <QList>
#include <QUdpSocket>

// Takes the RTP that the call server sends to a caller: the offer names
// this receiver's port, so the server's prompts arrive here, packet by
// packet, in arrival order.
class RtpReceiver {
 public:
  RtpReceiver();

  quint16 port() const { return socket_.localPort(); }
  // The mu-law payload of every packet received so far, joined in order.
  QByteArray audio() const;
  int packetCount() const { return int(payloads_.size()); }

 private:
  void readPending();

  QUdpSocket socket_;
  QList<QByteArray> payloads_;
};
