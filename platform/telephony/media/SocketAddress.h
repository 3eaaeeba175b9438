#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <QHostAddress>

namespace telephony {

// A UDP address in the form the socket calls take, in one socket family
// (an IPv4 address becomes IPv4-mapped for an IPv6 socket).
class SocketAddress {
 public:
  SocketAddress() = default;

  // Invalid when the address cannot be expressed in that family.
  static SocketAddress from(const QHostAddress& address, quint16 port, int family);

  bool isValid() const { return size_ != 0; }
  const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&storage_); }
  socklen_t size() const { return size_; }

  // True when from carries the same host address (the port is not compared).
  bool sameHost(const sockaddr_storage& from) const;

  static QHostAddress hostOf(const sockaddr_storage& address);
  // "host:port" for the log ("[host]:port" for IPv6).
  QString toString() const;

 private:
  sockaddr_storage storage_{};
  socklen_t size_ = 0;
};

}  // namespace telephony
