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

void SipLineFixture::startLine(const QStringList& extraKeys) {
  linePort = testenv::freeUdpPort();
  QFile file(LineConfig::filePath(testenv::appFolder()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // An RTP range of the test's own: a range shared with parallel tests would
  // let the line take a port just handed to another test's sipp.
  const quint16 rtpFirst = testenv::freeUdpPortBlock(kRtpPorts);
  QStringList keys = {"[Line1]",
                      "Name=Test Line",
                      "SipAddress=127.0.0.1",
                      QStringLiteral("SipPort=%1").arg(linePort),
                      QStringLiteral("RtpPortMin=%1").arg(rtpFirst),
                      QStringLiteral("RtpPortMax=%1").arg(rtpFirst + kRtpPorts - 1),
                      "RingIntervalMs=50"};
  keys += extraKeys;
  file.write(keys.join('\n').toUtf8() + '\n');
  file.close();

  service = std::make_unique<TelephonyService>();
  QString error;
  ASSERT_TRUE(service->initialize(testenv::appFolder(), &error)) << error.toStdString();
  ASSERT_EQ(service->addresses().size(), 1);
  line = service->addresses().first();
  ASSERT_NE(service->registerCallNotifications(line.data(), &error), 0) << error.toStdString();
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
