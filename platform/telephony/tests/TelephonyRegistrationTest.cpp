#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "LogCapture.h"
#include "SipLineFixture.h"
#include "SippProcess.h"

using telephony::TelephonyAddress;

namespace {

// sipp is the registrar; it knows alice with the password "secret".
struct RegistrationCase {
  const char* label;
  const char* password;
  bool registers;
  int status;
};

class TelephonyRegistrationTest : public SipLineFixture,
                                  public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(TelephonyRegistrationTest, DigestRegistrationKeepsThePasswordOutOfTheLog) {
  const RegistrationCase& c = GetParam();
  // Have sofia dump every SIP message into the log, to be sure none shows it.
  qputenv("TPORT_LOG", "1");
  qputenv("NUA_DEBUG", "9");
  LogCapture log;
  SippProcess registrar("registrar.xml");
  registrar.start();
  ASSERT_TRUE(registrar.waitUntilListening()) << registrar.report().toStdString();
  startLine({QStringLiteral("Registrar=sip:127.0.0.1:%1").arg(registrar.sipPort()), "User=alice",
             QStringLiteral("Password=%1").arg(c.password)});
  QList<std::pair<bool, int>> outcomes;
  QObject::connect(line.data(), &TelephonyAddress::registrationChanged,
                   [&](bool registered, int status, const QString&) {
                     outcomes.append({registered, status});
                   });

  // A successful registration is refreshed once before it expires.
  const int expected = c.registers ? 2 : 1;
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() >= expected; }, 15000))
      << registrar.report().toStdString() << log.lines().join(QChar(10)).toStdString();
  for (const auto& outcome : outcomes) {
    EXPECT_EQ(outcome.first, c.registers);
    EXPECT_EQ(outcome.second, c.status);
  }
  TearDown();  // unregisters (the registrar expects it when registered)
  EXPECT_TRUE(registrar.waitForSuccess()) << registrar.report().toStdString();
  EXPECT_TRUE(log.contains("REGISTER")) << "sofia's message dump did not reach the log";
  EXPECT_FALSE(log.contains(c.password));
}

INSTANTIATE_TEST_SUITE_P(Cases, TelephonyRegistrationTest,
                         ::testing::Values(RegistrationCase{"right_password", "secret", true, 200},
                                           RegistrationCase{"wrong_password", "Wr0ngPassw0rd",
                                                            false, 403}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
