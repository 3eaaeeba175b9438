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

using State = telephony::TelephonyCall::State;

namespace {

class TelephonySessionTimerTest : public SipLineFixture {};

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

// The refresh comes at a third of the 90 s interval; sipp is bounded well
// beyond it.
const int kRefreshWaitMs = 45000;

// A caller asking the line to refresh a 90 s session gets a refresh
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
      {{"@REFRESHER@", "uas"},
       {"@OLD@", QString::number(before.port())},
       {"@STATUS@", "200 OK"},
       {"@THEN@", kByeAnswered},
       {"@RESPONSE_HEADERS_AND_BODY@",
        QStringLiteral("Session-Expires: 90;refresher=uac\nRequire: timer\n"
                       "Content-Type: application/sdp\nContent-Length: [len]\n\nv=0\n"
                       "o=caller 1 2 IN IP4 127.0.0.1\ns=-\nc=IN IP4 127.0.0.1\nt=0 0\n"
                       "m=audio %1 RTP/AVP 0 101\na=rtpmap:0 PCMU/8000\n"
                       "a=rtpmap:101 telephone-event/8000\n")
            .arg(after.port())}});
  ASSERT_FALSE(path.isEmpty());
  SippProcess caller(path, 90);
  caller.start(linePort);

  ASSERT_TRUE(QTest::qWaitFor([&] { return before.count() > 0; }, 10000))
      << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return after.count() > 0; }, kRefreshWaitMs))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  const int old = before.count();
  QTest::qWait(300);
  EXPECT_EQ(before.count(), old) << "audio still went to the old port";
  EXPECT_TRUE(log.contains("refreshing the session")) << log.lines().join('\n').toStdString();
  EXPECT_EQ(engine.states, (QList<State>{State::Offering, State::Connected}));

  engine.call->hangUp();
  EXPECT_TRUE(caller.waitForSuccess(10000)) << caller.report().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));
}

// A far end that no longer has the call (481) or cannot be reached (408)
// ends it: the stack drops the dialog on either answer (RFC 3261 12.2.1.2),
// and the call reports Disconnected with that cause.
class TelephonyRefreshRefused : public SipLineFixture, public ::testing::WithParamInterface<int> {};

TEST_P(TelephonyRefreshRefused, EndsTheCall) {
  const int status = GetParam();
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  PacketCounter media;
  const QString path = SippProcess::filledScenario(
      "caller_session_timer.xml.in", {{"@REFRESHER@", "uas"},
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
      Session-Expires: 90;refresher=uac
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
  )") + QString::fromLatin1(kByeAnswered);
  const QString path = SippProcess::filledScenario(
      "caller_session_timer.xml.in", {{"@REFRESHER@", "uas"},
                                      {"@STATUS@", "491 Request Pending"},
                                      {"@RESPONSE_HEADERS_AND_BODY@", "Content-Length: 0\n"},
                                      {"@THEN@", retried},
                                      {"@OLD@", QString::number(media.port())}});
  ASSERT_FALSE(path.isEmpty());
  SippProcess caller(path, 90);
  caller.start(linePort);

  // The retry answered, the line ends the call itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("again in"); }, kRefreshWaitMs))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  QTest::qWait(4500);
  ASSERT_TRUE(engine.call);
  EXPECT_EQ(engine.states, (QList<State>{State::Offering, State::Connected}));
  engine.call->hangUp();
  EXPECT_TRUE(caller.waitForSuccess(10000))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
}

// A callee whose answer makes the line the refresher of a 90 s session
// gets a refresh re-INVITE carrying our SDP (the scenario checks it) and the
// call goes on until the line hangs up.
TEST_F(TelephonySessionTimerTest, ACallWePlaceIsRefreshedWhenTheCalleeAsks) {
  LogCapture log;
  SippProcess callee("callee_session_timer.xml", 90);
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
  QTest::qWait(500);
  EXPECT_EQ(states, (QList<State>{State::InProgress, State::Connected}));
  call->hangUp();
  EXPECT_TRUE(callee.waitForSuccess(10000))
      << callee.report().toStdString() << log.lines().join('\n').toStdString();
}

// A caller that said it would refresh a 90 s session and never does: the
// line ends the call with BYE (Reason 408, checked by the scenario) before
// the session expires, and the call reports Disconnected.
TEST_F(TelephonySessionTimerTest, ASessionTheCallerNeverRefreshesEndsBeforeItExpires) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_never_refreshes.xml", 100);
  QElapsedTimer clock;
  caller.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 10000))
      << caller.report().toStdString();
  clock.start();

  EXPECT_TRUE(caller.waitForSuccess(95000)) << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000))
      << log.lines().join('\n').toStdString();
  EXPECT_LT(clock.elapsed(), 90000);
  EXPECT_EQ(engine.states, (QList<State>{State::Offering, State::Connected, State::Disconnected,
                                         State::Idle}));
  EXPECT_EQ(engine.causeOf(State::Disconnected), 408);
  EXPECT_TRUE(log.contains("the session expired: the far end did not refresh it"))
      << log.lines().join('\n').toStdString();
}

}  // namespace
