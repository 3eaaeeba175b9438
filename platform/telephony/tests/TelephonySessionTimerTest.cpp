#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "CallObserver.h"
#include "LogCapture.h"
#include "SipLineFixture.h"
#include "PacketCounter.h"
#include "SippProcess.h"
#include "platform/telephony/detail/SessionTimer.h"

using State = telephony::TelephonyCall::State;

namespace {

// The sessions run on a short interval, the line's minimum lowered to it, so
// that refreshes come and sessions lapse within seconds; the stack's rules
// are the same for any interval (a third of it for our refresh, half of it
// for the stack's own, a tenth of it before expiry for the BYE).
constexpr unsigned kIntervalSeconds = 12;
const QString kInterval = QString::number(kIntervalSeconds);
const int kIntervalMs = int(kIntervalSeconds) * 1000;

// The session timer rules, measured from the call's answer, are given
// generous bounds beyond the interval.
const int kRefreshWaitMs = kIntervalMs + 15000;

class SessionTimerLineFixture : public SipLineFixture {
 protected:
  void SetUp() override { telephony::SessionTimer::setMinimumSeconds(kIntervalSeconds); }
  void TearDown() override {
    SipLineFixture::TearDown();
    telephony::SessionTimer::setMinimumSeconds(telephony::SessionTimer::kMinimumSeconds);
  }
};

class TelephonySessionTimerTest : public SessionTimerLineFixture {};

// The caller's part after its answer to our refresh: the line's BYE, which
// it answers.
const char kByeAnswered[] = R"(<recv request="BYE" timeout="20000"/>
  <send><![CDATA[
      SIP/2.0 200 OK
      [last_Via:]
      [last_From:]
      [last_To:]
      [last_Call-ID:]
      [last_CSeq:]
      Content-Length: 0

    ]]></send>)";

// The line logs each refresh it arms, after its first and after each answer.
int refreshesArmed(const LogCapture& log) {
  int armed = 0;
  for (const QString& line : log.lines())
    if (line.contains(QLatin1String("session refreshed by the line every"))) ++armed;
  return armed;
}

// A caller asking the line to refresh its session gets a refresh
// re-INVITE carrying our SDP (the scenario checks its body and its
// Session-Expires); the answer in the caller's 200 moves the audio to a new
// port and the call goes on until the line hangs up.
TEST_F(TelephonySessionTimerTest, TheLineRefreshesWithItsSdpAndFollowsTheAnswer) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  PacketCounter before, after;
  const QString path = SippProcess::filledScenario(
      "caller_session_timer.xml.in",
      {{"@INTERVAL@", kInterval},
       {"@REFRESHER@", "uas"},
       {"@OLD@", QString::number(before.port())},
       {"@STATUS@", "200 OK"},
       {"@THEN@", kByeAnswered},
       {"@RESPONSE_HEADERS_AND_BODY@",
        QStringLiteral("Session-Expires: %2;refresher=uac\nRequire: timer\n"
                       "Content-Type: application/sdp\nContent-Length: [len]\n\nv=0\n"
                       "o=caller 1 2 IN IP4 127.0.0.1\ns=-\nc=IN IP4 127.0.0.1\nt=0 0\n"
                       "m=audio %1 RTP/AVP 0 101\na=rtpmap:0 PCMU/8000\n"
                       "a=rtpmap:101 telephone-event/8000\n")
            .arg(after.port())
            .arg(kInterval)}});
  ASSERT_FALSE(path.isEmpty());
  SippProcess caller(path, 90);
  caller.start(linePort);

  ASSERT_TRUE(QTest::qWaitFor([&] { return before.count() > 0; }, 10000))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return after.count() > 0; }, kRefreshWaitMs))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  // Ten more packets on the new port: any still sent to the old one would
  // have arrived meanwhile.
  const int old = before.count();
  const int moved = after.count();
  ASSERT_TRUE(QTest::qWaitFor([&] { return after.count() >= moved + 10; }, 10000))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  EXPECT_EQ(before.count(), old) << "audio still went to the old port";
  EXPECT_TRUE(log.contains("refreshing the session")) << log.lines().join('\n').toStdString();
  EXPECT_EQ(engine.states, (QList<State>{State::Offering, State::Connected}));

  ASSERT_TRUE(engine.call);
  engine.call->hangUp();
  EXPECT_TRUE(caller.waitForSuccess(10000))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000))
      << log.lines().join('\n').toStdString();
}

// A far end that no longer has the call (481) or cannot be reached (408)
// ends it: the stack drops the dialog on either answer (RFC 3261 12.2.1.2),
// and the call reports Disconnected with that cause.
class TelephonyRefreshRefused : public SessionTimerLineFixture,
                                public ::testing::WithParamInterface<int> {};

TEST_P(TelephonyRefreshRefused, EndsTheCall) {
  const int status = GetParam();
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  PacketCounter media;
  const QString path = SippProcess::filledScenario(
      "caller_session_timer.xml.in", {{"@INTERVAL@", kInterval},
                                      {"@REFRESHER@", "uas"},
                                      {"@OLD@", QString::number(media.port())},
                                      {"@STATUS@", QStringLiteral("%1 Refused").arg(status)},
                                      {"@RESPONSE_HEADERS_AND_BODY@", "Content-Length: 0\n"},
                                      {"@THEN@", "<pause milliseconds=\"200\"/>"}});
  ASSERT_FALSE(path.isEmpty());
  SippProcess caller(path, 90);
  caller.start(linePort);

  EXPECT_TRUE(caller.waitForSuccess(kRefreshWaitMs + 10000))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000))
      << log.lines().join('\n').toStdString();
  EXPECT_EQ(engine.states, (QList<State>{State::Offering, State::Connected, State::Disconnected,
                                         State::Idle}));
  EXPECT_EQ(engine.causeOf(State::Disconnected), status);
  EXPECT_TRUE(log.contains(QStringLiteral("session refresh failed (%1").arg(status)))
      << log.lines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Statuses, TelephonyRefreshRefused, ::testing::Values(408, 481),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "status_" + std::to_string(info.param);
                         });

// A refresh that crossed a re-INVITE of the far end (491) is sent again,
// once, within the 4 s RFC 3261 allows, and the call goes on.
TEST_F(TelephonySessionTimerTest, ARefreshAnswered491IsSentAgain) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  PacketCounter media;
  const QString retried = QString::fromLatin1(R"(<recv request="INVITE" timeout="5000">
    <action>
      <ereg regexp="v=0" search_in="body" check_it="true" assign_to="offer"/>
    </action>
  </recv>
  <send><![CDATA[
      SIP/2.0 200 OK
      [last_Via:]
      [last_From:]
      [last_To:]
      [last_Call-ID:]
      [last_CSeq:]
      Contact: <sip:caller@[local_ip]:[local_port]>
      Session-Expires: @INTERVAL@;refresher=uac
      Require: timer
      Content-Type: application/sdp
      Content-Length: [len]

      v=0
      o=caller 1 2 IN IP4 127.0.0.1
      s=-
      c=IN IP4 127.0.0.1
      t=0 0
      m=audio @OLD@ RTP/AVP 0 101
      a=rtpmap:0 PCMU/8000
      a=rtpmap:101 telephone-event/8000

    ]]></send>
  <recv request="ACK"/>
  )").replace("@INTERVAL@", kInterval) + QString::fromLatin1(kByeAnswered);
  const QString path = SippProcess::filledScenario(
      "caller_session_timer.xml.in", {{"@INTERVAL@", kInterval},
                                      {"@REFRESHER@", "uas"},
                                      {"@STATUS@", "491 Request Pending"},
                                      {"@RESPONSE_HEADERS_AND_BODY@", "Content-Length: 0\n"},
                                      {"@THEN@", retried},
                                      {"@OLD@", QString::number(media.port())}});
  ASSERT_FALSE(path.isEmpty());
  SippProcess caller(path, 90);
  caller.start(linePort);

  // The retry answered (the line arms its next refresh), the line ends the
  // call itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("again in"); }, kRefreshWaitMs))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshesArmed(log) == 2; }, 10000))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  ASSERT_TRUE(engine.call);
  EXPECT_EQ(engine.states, (QList<State>{State::Offering, State::Connected}));
  engine.call->hangUp();
  EXPECT_TRUE(caller.waitForSuccess(10000))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
}

// A callee whose answer makes the line the refresher of its session
// gets a refresh re-INVITE carrying our SDP (the scenario checks it) and the
// call goes on until the line hangs up.
TEST_F(TelephonySessionTimerTest, ACallWePlaceIsRefreshedWhenTheCalleeAsks) {
  LogCapture log;
  SippProcess callee(
      SippProcess::filledScenario("callee_session_timer.xml.in", {{"@INTERVAL@", kInterval}}), 90);
  callee.start();
  ASSERT_TRUE(callee.waitUntilListening()) << callee.report().toStdString();
  startLine();
  QString error;
  telephony::TelephonyCall* call =
      line->createCall(QStringLiteral("sip:callee@127.0.0.1:%1").arg(callee.sipPort()), &error);
  ASSERT_NE(call, nullptr) << error.toStdString();
  QList<State> states;
  QObject::connect(call, &telephony::TelephonyCall::stateChanged,
                   [&states](State state, int) { states.append(state); });
  ASSERT_TRUE(call->connectCall(&error)) << error.toStdString();

  ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("refreshing the session"); },
                              kRefreshWaitMs))
      << callee.report().toStdString() << log.lines().join('\n').toStdString();
  // The callee's answer to the refresh taken: the line arms its next one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return refreshesArmed(log) == 2; }, 10000))
      << callee.report().toStdString() << log.lines().join('\n').toStdString();
  EXPECT_EQ(states, (QList<State>{State::InProgress, State::Connected}));
  call->hangUp();
  EXPECT_TRUE(callee.waitForSuccess(10000))
      << callee.report().toStdString() << log.lines().join('\n').toStdString();
}

// A caller that said it would refresh its session and never does: the
// line ends the call with BYE (Reason 408, checked by the scenario) before
// the session expires, and the call reports Disconnected.
TEST_F(TelephonySessionTimerTest, ASessionTheCallerNeverRefreshesEndsBeforeItExpires) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller(SippProcess::filledScenario(
                         "caller_never_refreshes.xml.in",
                         {{"@INTERVAL@", kInterval}, {"@INTERVAL_MS@", QString::number(kIntervalMs)}}),
                     100);
  QElapsedTimer clock;
  caller.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 10000))
      << caller.report().toStdString();
  clock.start();

  EXPECT_TRUE(caller.waitForSuccess(kIntervalMs + 15000)) << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000))
      << log.lines().join('\n').toStdString();
  EXPECT_LT(clock.elapsed(), kIntervalMs);
  EXPECT_EQ(engine.states, (QList<State>{State::Offering, State::Connected, State::Disconnected,
                                         State::Idle}));
  EXPECT_EQ(engine.causeOf(State::Disconnected), 408);
  EXPECT_TRUE(log.contains("the session expired: the far end did not refresh it"))
      << log.lines().join('\n').toStdString();
}

// As shipped, the line takes no session shorter than 90 s: a caller asking
// for 60 s is refused 422 with Min-SE 90 (the scenario checks both) and
// never offered to the engine.
class TelephonyShippedSessionTimer : public SipLineFixture {};

TEST_F(TelephonyShippedSessionTimer, AnIntervalShorterThanItsMinimumIsRefused422) {
  ASSERT_EQ(telephony::SessionTimer::minimumSeconds(), telephony::SessionTimer::kMinimumSeconds);
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_interval_too_short.xml");
  caller.start(linePort);
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  EXPECT_EQ(engine.notifications, 0);
}

}  // namespace
