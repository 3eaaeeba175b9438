#pragma once

#include <QUdpSocket>

// Counts the datagrams that reach one UDP port of the test (a port of its
// own on the loopback address, where a line under test is told to send).
class PacketCounter {
 public:
  PacketCounter();
  quint16 port() const { return socket_.localPort(); }
  // The datagrams received so far.
  int count();

 private:
  QUdpSocket socket_;
  int count_ = 0;
};
