#include "RtpReceiver.h"

#include <QNetworkDatagram>

#include "tests/support/TestEnvironment.h"

namespace {

constexpr int kRtpHeaderBytes = 12;

}  // namespace

RtpReceiver::RtpReceiver() {
  // A port of this test's own; another bind attempt covers the rare race
  // with a parallel test that took it meanwhile.
  for (int attempt = 0; attempt < 5 && socket_.state() != QAbstractSocket::BoundState; ++attempt)
    socket_.bind(QHostAddress::LocalHost, testenv::freeUdpPort());
  QObject::connect(&socket_, &QUdpSocket::readyRead, &socket_, [this] { readPending(); });
}

void RtpReceiver::readPending() {
  while (socket_.hasPendingDatagrams()) {
    const QByteArray packet = socket_.receiveDatagram().data();
    if (packet.size() <= kRtpHeaderBytes) continue;
    const int csrcBytes = 4 * (packet[0] & 0x0f);
    payloads_ << packet.mid(kRtpHeaderBytes + csrcBytes);
  }
}

QByteArray RtpReceiver::audio() const {
  QByteArray joined;
  for (const QByteArray& payload : payloads_) joined += payload;
  return joined;
}
