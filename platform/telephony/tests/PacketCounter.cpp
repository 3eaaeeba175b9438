#include "PacketCounter.h"

#include <QNetworkDatagram>

PacketCounter::PacketCounter() { socket_.bind(QHostAddress::LocalHost, 0); }

int PacketCounter::count() {
  while (socket_.hasPendingDatagrams()) {
    socket_.receiveDatagram();
    ++count_;
  }
  return count_;
}
