#pragma once

#include <QByteArray>
#include <QList>
#include <QUdpSocket>
#include <memory>
#include <vector>

// The SIP ports of lines whose server is gone, held by the test on
// 127.0.0.1: they take every request sent to them and answer none, as a
// frozen server would, and count what came, so that a test can tell whether
// the proxy still probes or offers calls to them.
class ProxiedCallSilentLines {
 public:
  // False from bound() when a port could not be taken.
  explicit ProxiedCallSilentLines(const QList<quint16>& ports);
  ProxiedCallSilentLines(const ProxiedCallSilentLines&) = delete;
  ProxiedCallSilentLines& operator=(const ProxiedCallSilentLines&) = delete;

  bool bound() const { return bound_; }
  // Requests of `method` (INVITE, OPTIONS, ...) that came to any port.
  int received(const QByteArray& method) const;
  // True once every port has had at least one request of `method`.
  bool eachReceived(const QByteArray& method) const;

 private:
  struct Port {
    std::unique_ptr<QUdpSocket> socket;
    QList<QByteArray> methods;
  };

  void read(Port& port);

  std::vector<Port> ports_;
  bool bound_ = true;
};
