/*
 * Converts between Qt host addresses and socket addresses of one fixed family: from() builds an
 * IPv4 sockaddr_in or an IPv6 sockaddr_in6, mapping IPv4 hosts into the ::ffff: range for IPv6
 * sockets, and leaves size_ at 0 when the conversion fails. sameHost() and toString() read the
 * stored bytes back, and toString() shows a mapped peer in its plain IPv4 form.
 */
#include "SocketAddress.h"

#include <cstring>

namespace telephony {

SocketAddress SocketAddress::from(const QHostAddress& address, quint16 port, int family) {
  SocketAddress result;
  bool isIpv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&isIpv4);  // also unwraps IPv4-mapped
  if (family == AF_INET) {
    // An IPv6 host cannot go to an IPv4 socket, so the result stays invalid.
    if (!isIpv4) return result;
    auto* in = reinterpret_cast<sockaddr_in*>(&result.storage_);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    in->sin_addr.s_addr = htonl(ipv4);
    result.size_ = sizeof(sockaddr_in);
    return result;
  }
  if (family != AF_INET6) return result;
  const QHostAddress asIpv6 =
      isIpv4 ? QHostAddress(QStringLiteral("::ffff:%1").arg(QHostAddress(ipv4).toString()))
             : address;
  if (asIpv6.protocol() != QAbstractSocket::IPv6Protocol) return result;
  auto* in6 = reinterpret_cast<sockaddr_in6*>(&result.storage_);
  in6->sin6_family = AF_INET6;
  in6->sin6_port = htons(port);
  const Q_IPV6ADDR bytes = asIpv6.toIPv6Address();
  std::memcpy(&in6->sin6_addr, bytes.c, sizeof(bytes.c));
  // A missing or non-numeric scope id converts to 0.
  in6->sin6_scope_id = asIpv6.scopeId().toUInt();
  result.size_ = sizeof(sockaddr_in6);
  return result;
}

bool SocketAddress::sameHost(const sockaddr_storage& from) const {
  // An empty address or a different family never matches; for IPv6 only the 16 address bytes are
  // compared, not the scope id.
  if (size_ == 0 || from.ss_family != storage_.ss_family) return false;
  if (from.ss_family == AF_INET) {
    return reinterpret_cast<const sockaddr_in&>(from).sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in&>(storage_).sin_addr.s_addr;
  }
  return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(from).sin6_addr,
                     &reinterpret_cast<const sockaddr_in6&>(storage_).sin6_addr,
                     sizeof(in6_addr)) == 0;
}

QHostAddress SocketAddress::hostOf(const sockaddr_storage& address) {
  return QHostAddress(reinterpret_cast<const sockaddr*>(&address));
}

QString SocketAddress::toString() const {
  if (size_ == 0) return QStringLiteral("(none)");
  QHostAddress host = hostOf(storage_);
  bool mapped = false;
  const quint32 ipv4 = host.toIPv4Address(&mapped);  // an IPv4 peer of a dual-stack socket
  if (mapped) host = QHostAddress(ipv4);
  const quint16 port = ntohs(storage_.ss_family == AF_INET
                                 ? reinterpret_cast<const sockaddr_in&>(storage_).sin_port
                                 : reinterpret_cast<const sockaddr_in6&>(storage_).sin6_port);
  const QString hostText = host.protocol() == QAbstractSocket::IPv6Protocol
                               ? QStringLiteral("[%1]").arg(host.toString())
                               : host.toString();
  return QStringLiteral("%1:%2").arg(hostText).arg(port);
}

}  // namespace telephony
