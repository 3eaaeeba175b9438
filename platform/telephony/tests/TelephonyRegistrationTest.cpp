#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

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

// The expiry a line asks its registrar for, and the one it refreshes by.
struct ExpiryCase {
  const char* label;
  const char* key;        // the line's RegisterExpires line, or empty
  const char* firstAsk;   // Expires of the first REGISTER
  const char* minimum;    // the registrar's Min-Expires after a 423, or empty
};

class RegistrationExpiryTest : public SipLineFixture,
                               public ::testing::WithParamInterface<ExpiryCase> {};

// sipp as the registrar checks each REGISTER's Expires (a wrong one fails
// its scenario), grants two seconds, and so sees the refresh too.
TEST_P(RegistrationExpiryTest, AsksItsOwnExpiryAndRefreshesByTheGrantedOne) {
  const ExpiryCase& c = GetParam();
  const bool tooBrief = *c.minimum != 0;
  const QString asked = QLatin1String(tooBrief ? c.minimum : c.firstAsk);
  const QString scenario = SippProcess::filledScenario(
      "registrar_expires.xml.in", {{"@FIRST@", c.firstAsk},
                                   {"@ASKED@", asked},
                                   {"@BRIEF_START@", tooBrief ? "" : "<!--"},
                                   {"@BRIEF_END@", tooBrief ? "" : "-->"}});
  // Its ports are taken free just before sipp binds them; another program
  // may bind one in between, and sipp then starts again on others.
  std::unique_ptr<SippProcess> started;
  for (int attempt = 0; attempt < 3; ++attempt) {
    started = std::make_unique<SippProcess>(scenario);
    started->start();
    if (started->waitUntilListening()) break;
  }
  SippProcess& registrar = *started;
  ASSERT_TRUE(registrar.isRunning()) << registrar.report().toStdString();
  QStringList keys = {QStringLiteral("Registrar=sip:127.0.0.1:%1").arg(registrar.sipPort()),
                      "User=alice"};
  if (*c.key) keys << QLatin1String(c.key);
  startLine(keys);
  QList<std::pair<bool, int>> outcomes;
  QObject::connect(line.data(), &TelephonyAddress::registrationChanged,
                   [&](bool registered, int status, const QString&) {
                     outcomes.append({registered, status});
                   });

  // Registered, then refreshed within the two seconds granted.
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() >= 2 || !registrar.isRunning(); },
                              15000))
      << registrar.report().toStdString();
  ASSERT_EQ(outcomes.size(), 2) << registrar.report().toStdString();
  for (const auto& outcome : outcomes) {
    EXPECT_TRUE(outcome.first);
    EXPECT_EQ(outcome.second, 200);
  }
  TearDown();  // unregisters
  EXPECT_TRUE(registrar.waitForSuccess()) << registrar.report().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationExpiryTest,
    ::testing::Values(ExpiryCase{"default", "", "300", ""},
                      ExpiryCase{"from_the_key", "RegisterExpires=120", "120", ""},
                      ExpiryCase{"below_the_minimum_raised", "RegisterExpires=10", "60", ""},
                      ExpiryCase{"zero_raised", "RegisterExpires=0", "60", ""},
                      ExpiryCase{"too_brief_answered_with_min_expires", "RegisterExpires=60", "60",
                                 "600"}),
    [](const auto& info) { return std::string(info.param.label); });

// The registrar outcomes a line reports, each as the call server logs it.
class RegistrationOutcomeTest : public SipLineFixture {
 protected:
  struct Outcome {
    bool registered;
    int status;
    qint64 atMs;
  };

  // Starts the line against `scenario` played by sipp as the registrar
  // (extra: further sipp arguments).
  void startAgainst(const QString& scenario, const QStringList& extra = {}) {
    registrar = std::make_unique<SippProcess>(scenario);
    registrar->addArguments(extra);
    registrar->start();
    ASSERT_TRUE(registrar->waitUntilListening()) << registrar->report().toStdString();
    clock.start();
    startLine({QStringLiteral("Registrar=sip:127.0.0.1:%1").arg(registrar->sipPort()), "User=alice",
               "Password=secret"});
    QObject::connect(line.data(), &TelephonyAddress::registrationChanged,
                     [this](bool registered, int status, const QString&) {
                       outcomes.append({registered, status, clock.elapsed()});
                     });
  }

  // Waits in a blocking event loop: one that polls (as QTest::qWaitFor does)
  // serves the SIP root at every turn and would hide late timers.
  bool waitForOutcomes(int count, int timeoutMs = 15000) {
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(line.data(), &TelephonyAddress::registrationChanged, &loop, [&] {
      if (outcomes.size() >= count) loop.quit();
    });
    if (outcomes.size() < count) loop.exec();
    return outcomes.size() >= count;
  }

  // Stops the line as the server does at its end, and waits until it is.
  void stopLine() {
    QSignalSpy stopped(line.data(), &TelephonyAddress::stopped);
    line->stop();
    ASSERT_TRUE(stopped.wait(10000));
  }

  std::string report() const {
    QStringList text = {registrar->report()};
    for (const Outcome& outcome : outcomes)
      text << QStringLiteral("%1 %2 at %3 ms")
                  .arg(outcome.registered ? "registered" : "not registered")
                  .arg(outcome.status)
                  .arg(outcome.atMs);
    return text.join(QChar(10)).toStdString();
  }

  std::unique_ptr<SippProcess> registrar;
  QElapsedTimer clock;
  QList<Outcome> outcomes;
};

// A refresh refused 503 is one failure: the stack's own unregistration that
// follows it is not reported again.
TEST_F(RegistrationOutcomeTest, RefusedRefreshIsReportedOnce) {
  startAgainst("registrar_refresh_fails.xml");
  ASSERT_TRUE(waitForOutcomes(2)) << report();
  EXPECT_TRUE(registrar->waitForSuccess()) << report();
  // Whatever the stack reports after the refusal arrives with it or at the
  // next turns of the loop; the retry comes only 30 s later.
  QTest::qWait(500);
  ASSERT_EQ(outcomes.size(), 2) << report();
  EXPECT_TRUE(outcomes[0].registered);
  EXPECT_EQ(outcomes[0].status, 200);
  EXPECT_FALSE(outcomes[1].registered);
  EXPECT_EQ(outcomes[1].status, 503);
}

// A stop unregisters at the registrar and says so once.
TEST_F(RegistrationOutcomeTest, StopReportsTheUnregistration) {
  startAgainst("registrar.xml");
  ASSERT_TRUE(waitForOutcomes(2)) << report();  // registered, refreshed
  stopLine();
  EXPECT_TRUE(registrar->waitForSuccess()) << report();
  ASSERT_EQ(outcomes.size(), 3) << report();
  EXPECT_FALSE(outcomes[2].registered);
  EXPECT_EQ(outcomes[2].status, 200);
}

// A refresh the stack sends by itself, while the line has nothing else to
// do, is retransmitted on SIP's timers (0.5 s, then 1 s, then 2 s), not on
// the shared idle beat: the registrar (sipp with its own retransmission
// handling off, so each copy is a new message) fails its scenario when a
// copy is late, and answers the third.
TEST_F(RegistrationOutcomeTest, LostRefreshIsRetransmittedOnTheSipTimers) {
  startAgainst("registrar_lost_refresh.xml", {"-nr"});
  ASSERT_TRUE(waitForOutcomes(2, 20000)) << report();
  EXPECT_TRUE(outcomes[0].registered) << report();
  EXPECT_TRUE(outcomes[1].registered) << report();
  EXPECT_EQ(outcomes[1].status, 200);
  stopLine();
  EXPECT_TRUE(registrar->waitForSuccess()) << report();
}

}  // namespace
