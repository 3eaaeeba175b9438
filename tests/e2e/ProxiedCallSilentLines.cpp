/*
 * Binds one UDP socket per given port and records the first word of every datagram, per port, as
 * it arrives; received sums one word over all ports, eachReceived needs it on every port.
 */
#include "ProxiedCallSilentLines.h"

#include <QNetworkDatagram>

ProxiedCallSilentLines::ProxiedCallSilentLines(const QList<quint16>& ports) {
  // Sized once before any connection: the handlers hold references into ports_, which a later
  // resize could move.
  ports_.resize(ports.size());
  for (int i = 0; i < ports.size(); ++i) {
    Port& port = ports_[i];
    port.socket = std::make_unique<QUdpSocket>();
    // bound_ starts true and stays false after any failed bind.
    bound_ = port.socket->bind(QHostAddress::LocalHost, ports[i]) && bound_;
    QObject::connect(port.socket.get(), &QUdpSocket::readyRead, port.socket.get(),
                     [this, &port] { read(port); });
  }
}

// A request's method is the first word of its first line; answers are kept
// as their "SIP/2.0".
void ProxiedCallSilentLines::read(Port& port) {
  while (port.socket->hasPendingDatagrams()) {
    const QByteArray data = port.socket->receiveDatagram().data();
    port.methods << data.left(data.indexOf(' '));
  }
}

int ProxiedCallSilentLines::received(const QByteArray& method) const {
  int count = 0;
  for (const Port& port : ports_) count += int(port.methods.count(method));
  return count;
}

bool ProxiedCallSilentLines::eachReceived(const QByteArray& method) const {
  for (const Port& port : ports_)
    if (!port.methods.contains(method)) return false;
  return true;
}
