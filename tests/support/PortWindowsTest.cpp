#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QProcess>
#include <QTcpServer>
#include <QUdpSocket>
#include <memory>
#include <set>

#include "PortWindows.h"
#include "TestEnvironment.h"

using testenv::PortWindows;

namespace {

int windowOf(quint16 port) {
  const int zone = PortWindows::kZoneFirst, size = PortWindows::kWindowSize;
  return zone + (port - zone) / size * size;
}

// Ports are handed out first fit, so the ports just after the last one handed
// out are the next candidates: holding them shows whether they are skipped.
struct HeldBy {
  const char* label;
  bool tcp;
  QHostAddress address;
};

class PortWindowsHeldPort : public ::testing::TestWithParam<HeldBy> {};

TEST_P(PortWindowsHeldPort, IsNeverHandedOut) {
  const HeldBy& held = GetParam();
  const quint16 last = testenv::freeUdpPort();
  std::set<quint16> taken;
  std::vector<std::unique_ptr<QObject>> holders;
  // Only ports of this process's window: the next window may be another's.
  const int windowEnd = windowOf(last) + PortWindows::kWindowSize;
  for (int port = last + 2; port < last + 10 && port < windowEnd; ++port) {
    bool bound;
    if (held.tcp) {
      auto server = std::make_unique<QTcpServer>();
      bound = server->listen(held.address, quint16(port));
      holders.push_back(std::move(server));
    } else {
      auto socket = std::make_unique<QUdpSocket>();
      bound = socket->bind(held.address, quint16(port), QAbstractSocket::DontShareAddress);
      holders.push_back(std::move(socket));
    }
    if (bound) taken.insert(quint16(port));
  }
  ASSERT_FALSE(taken.empty()) << "could hold none of the ports after " << last;

  for (int i = 0; i < 4; ++i) {
    const quint16 port = testenv::freeUdpPort();
    EXPECT_EQ(taken.count(port), 0u) << port << " is held " << held.label;
    EXPECT_EQ(taken.count(port + 1), 0u) << port + 1 << " is held " << held.label;
  }
  const quint16 run = testenv::freeUdpPortBlock(16);
  for (quint16 port = run; port < run + 16; ++port)
    EXPECT_EQ(taken.count(port), 0u) << port << " (in a run) is held " << held.label;
}

INSTANTIATE_TEST_SUITE_P(
    Holders, PortWindowsHeldPort,
    ::testing::Values(
        HeldBy{"for UDP on loopback", false, QHostAddress(QHostAddress::LocalHost)},
        HeldBy{"for UDP on every address", false, QHostAddress(QHostAddress::AnyIPv4)},
        HeldBy{"for UDP on IPv6 loopback", false, QHostAddress(QHostAddress::LocalHostIPv6)},
        HeldBy{"for TCP on every address", true, QHostAddress(QHostAddress::Any)}),
    [](const auto& info) { return std::to_string(info.index); });

// Single ports, pairs and runs of one process never overlap, runs start even
// and are consecutive, and every port could be bound when handed out.
TEST(PortWindows, HandsEachPortOutOnceInRunsThatStartEven) {
  std::set<quint16> seen;
  const auto take = [&](quint16 first, int count) {
    EXPECT_EQ(first % 2, 0) << first;
    for (quint16 port = first; port < first + count; ++port) {
      EXPECT_TRUE(seen.insert(port).second) << port << " handed out twice";
      EXPECT_TRUE(PortWindows::bindable(SOCK_DGRAM, port)) << port;
    }
  };
  // More than one window's worth, so that a second window is claimed.
  for (int i = 0; i < 40; ++i) {
    take(testenv::freeUdpPort(), 2);
    take(testenv::freeUdpPortBlock(4), 4);
    take(testenv::freeUdpPortBlock(16), 16);
  }
  EXPECT_GT(*seen.rbegin() - *seen.begin(), PortWindows::kWindowSize);
}

// The window of a port handed out is locked against every other process
// for as long as this one lives.
TEST(PortWindows, AnotherProcessFindsTheWindowLocked) {
  const quint16 port = testenv::freeUdpPort();
  const QString lockFile =
      PortWindows::lockFolder() + QStringLiteral("/window-%1.lock").arg(windowOf(port));
  QProcess other;
  // flock(1) exits with 75 when the lock is held elsewhere.
  other.start(QStringLiteral("flock"),
              {QStringLiteral("--nonblock"), QStringLiteral("--conflict-exit-code"),
               QStringLiteral("75"), lockFile, QStringLiteral("true")});
  ASSERT_TRUE(other.waitForFinished(30000));
  EXPECT_EQ(other.exitCode(), 75) << lockFile.toStdString();
}

}  // namespace
