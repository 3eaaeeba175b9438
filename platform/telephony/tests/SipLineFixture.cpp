#include "SipLineFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "platform/telephony/LineConfig.h"
#include "tests/support/TestEnvironment.h"

using telephony::LineConfig;
using telephony::TelephonyService;

namespace {

// Room for the calls a test holds at once on its line.
constexpr int kRtpPorts = 16;

}  // namespace

void SipLineFixture::startLine(const QStringList& extraKeys) { startLines(1, extraKeys); }

void SipLineFixture::startLines(int count, const QStringList& extraKeys) {
  QFile file(LineConfig::filePath(testenv::appFolder()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QStringList keys;
  for (int i = 1; i <= count; ++i) {
    const quint16 port = testenv::freeUdpPort();
    linePorts << port;
    // An RTP range of the test's own: a range shared with parallel tests would
    // let the line take a port just handed to another test's sipp.
    const quint16 rtpFirst = testenv::freeUdpPortBlock(kRtpPorts);
    keys += {QStringLiteral("[Line%1]").arg(i),
             i == 1 ? QStringLiteral("Name=Test Line") : QStringLiteral("Name=Test Line %1").arg(i),
             "SipAddress=127.0.0.1",
             QStringLiteral("SipPort=%1").arg(port),
             QStringLiteral("RtpPortMin=%1").arg(rtpFirst),
             QStringLiteral("RtpPortMax=%1").arg(rtpFirst + kRtpPorts - 1),
             "RingIntervalMs=50"};
    keys += extraKeys;
  }
  file.write(keys.join('\n').toUtf8() + '\n');
  file.close();
  linePort = linePorts.first();

  service = std::make_unique<TelephonyService>();
  QString error;
  ASSERT_TRUE(service->initialize(testenv::appFolder(), &error)) << error.toStdString();
  ASSERT_EQ(service->addresses().size(), count);
  line = service->addresses().first();
  for (const auto& address : service->addresses()) {
    lines << address.data();
    ASSERT_NE(service->registerCallNotifications(address.data(), &error), 0)
        << error.toStdString();
  }
}

void SipLineFixture::TearDown() {
  if (!service) return;
  QSignalSpy finished(service.get(), &TelephonyService::shutdownFinished);
  service->shutdown();
  if (finished.isEmpty()) {
    EXPECT_TRUE(finished.wait(10000));
  }
  service.reset();
}
