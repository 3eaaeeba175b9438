/*
 * Implements the test peer. The constructor binds a UDP socket to an ephemeral port with a 1 MiB
 * receive buffer and routes readyRead to readPending, which parses every datagram and keeps the
 * RTP ones as Packets. The waits spin the Qt event loop through QTest::qWaitFor for up to ten
 * seconds, so readyRead can be delivered while a test waits. sendRtp stamps each packet from the
 * peer's own sequence and timestamp counters.
 */
#include "RtpPeer.h"

#include <QNetworkDatagram>
#include <QTest>

#include "platform/telephony/media/RtpPacket.h"

RtpPeer::RtpPeer(const QHostAddress& address) {
  socket_.bind(address, 0);
  socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1 << 20);
  QObject::connect(&socket_, &QUdpSocket::readyRead, [this] { readPending(); });
}

bool RtpPeer::waitForPackets(int count) {
  return QTest::qWaitFor([&] { return packets_.size() >= count; }, 10000);
}

namespace {
// Too short for RTP: never taken for a packet.
const QByteArray kDrainMark = QByteArrayLiteral("drain");
}  // namespace

bool RtpPeer::drain() {
  ++drainsSent_;
  // Sent to the socket's own address and port after drainsSent_ is counted, so the wait completes
  // once readPending has seen this mark.
  socket_.writeDatagram(kDrainMark, socket_.localAddress(), socket_.localPort());
  return QTest::qWaitFor([&] { return drainsSeen_ == drainsSent_; }, 10000);
}

void RtpPeer::readPending() {
  while (socket_.hasPendingDatagrams()) {
    const QByteArray data = socket_.receiveDatagram().data();
    if (data == kDrainMark) {
      ++drainsSeen_;
      continue;
    }
    telephony::RtpPacket p;
    if (telephony::RtpPacket::parse(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                    data.size(), &p) != nullptr) {
      continue;
    }
    // The payload is copied because p.payload points into data, which goes out of scope at the end
    // of the iteration.
    packets_.push_back({p.marker, p.payloadType, p.sequence, p.timestamp, p.ssrc,
                        QByteArray(reinterpret_cast<const char*>(p.payload),
                                   static_cast<qsizetype>(p.payloadSize))});
  }
}

void RtpPeer::sendRaw(const QByteArray& datagram, quint16 port) {
  socket_.writeDatagram(datagram, QHostAddress::LocalHost, port);
}

void RtpPeer::sendRtp(int payloadType, const QByteArray& payload, quint16 port, bool marker) {
  telephony::RtpPacket p;
  p.marker = marker;
  p.payloadType = static_cast<std::uint8_t>(payloadType);
  p.sequence = sequence_++;
  p.timestamp = timestamp_;
  // The timestamp advances by one per payload byte after use, so the first packet carries 8000.
  timestamp_ += static_cast<quint32>(payload.size());
  p.ssrc = 0x5EED;
  p.payload = reinterpret_cast<const std::uint8_t*>(payload.constData());
  p.payloadSize = static_cast<std::size_t>(payload.size());
  QByteArray datagram(static_cast<qsizetype>(p.serializedSize()), '\0');
  p.build(reinterpret_cast<std::uint8_t*>(datagram.data()), datagram.size());
  sendRaw(datagram, port);
}
