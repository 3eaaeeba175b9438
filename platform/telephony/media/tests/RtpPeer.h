#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QUdpSocket>
#include <QVector>
#include <map>

// The far end of a call for the tests: a real UDP socket that collects what
// the session sends and sends RTP to it.
class RtpPeer {
 public:
  struct Packet {
    bool marker = false;
    int payloadType = -1;
    quint16 sequence = 0;
    quint32 timestamp = 0;
    quint32 ssrc = 0;
    QByteArray payload;
  };

  explicit RtpPeer(const QHostAddress& address = QHostAddress::LocalHost);

  QHostAddress address() const { return socket_.localAddress(); }
  quint16 port() const { return socket_.localPort(); }

  // Waits (up to a deadline) until count packets have arrived.
  bool waitForPackets(int count);
  // Waits (up to a deadline) until everything already sent to this peer has
  // arrived: a datagram it sends itself over loopback queues behind them.
  bool drain();
  const QVector<Packet>& packets() const { return packets_; }
  // Packets grouped by the stream (SSRC) that sent them, each in arrival order.
  static std::map<quint32, QVector<Packet>> byStream(const QVector<Packet>& packets) {
    std::map<quint32, QVector<Packet>> streams;
    for (const auto& packet : packets) streams[packet.ssrc].push_back(packet);
    return streams;
  }

  void sendRaw(const QByteArray& datagram, quint16 port);
  // Sends one RTP packet of this peer's stream (sequence and timestamp advance).
  void sendRtp(int payloadType, const QByteArray& payload, quint16 port, bool marker = false);

 private:
  void readPending();

  QUdpSocket socket_;
  QVector<Packet> packets_;
  int drainsSent_ = 0;
  int drainsSeen_ = 0;
  quint16 sequence_ = 100;
  quint32 timestamp_ = 8000;
};
