#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <QUdpSocket>

#include "CallObserver.h"
#include "LogCapture.h"
#include "SipLineFixture.h"
#include "SippProcess.h"
#include "tests/support/TestEnvironment.h"

using State = telephony::TelephonyCall::State;

namespace {

// An INVITE whose offer cannot be answered gets an error response and a
// log line; the engine never hears of it.
struct BadOffer {
  const char* label;
  const char* body;
  int status;
  const char* logged;
};

class TelephonyBadOfferTest : public SipLineFixture,
                              public ::testing::WithParamInterface<BadOffer> {};

const char kGoodOffer[] =
    "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP4 127.0.0.1\n"
    "      t=0 0\n      m=audio [media_port] RTP/AVP 0\n      a=rtpmap:0 PCMU/8000";

QString writeScenario(const BadOffer& offer) {
  const QString path = SippProcess::filledScenario(
      "caller_bad_offer.xml.in",
      {{"@BODY@", offer.body}, {"@STATUS@", QString::number(offer.status)}});
  EXPECT_FALSE(path.isEmpty());
  return path;
}

TEST_P(TelephonyBadOfferTest, IsRefusedWithAnErrorResponseAndALogLine) {
  const BadOffer& offer = GetParam();
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller(writeScenario(offer));
  caller.start(linePort);
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  EXPECT_EQ(engine.notifications, 0);
  EXPECT_TRUE(log.contains(offer.logged)) << log.lines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelephonyBadOfferTest,
    ::testing::Values(
        BadOffer{"garbage", "      this is not a session description", 400, "unreadable SDP"},
        BadOffer{"no audio",
                 "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP4 "
                 "127.0.0.1\n      t=0 0\n      m=video [media_port] RTP/AVP 31",
                 488, "no RTP audio"},
        BadOffer{"no common codec",
                 "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP4 "
                 "127.0.0.1\n      t=0 0\n      m=audio [media_port] RTP/AVP 18 101\n"
                 "      a=rtpmap:18 G729/8000\n      a=rtpmap:101 telephone-event/8000",
                 488, "neither PCMU nor PCMA"},
        BadOffer{"no body", "", 488, "no SDP offer"},
        // A blank inside the transport: a shape known to hang SDP parsers.
        BadOffer{"media line breaking the grammar",
                 "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP4 "
                 "127.0.0.1\n      t=0 0\n      m=audio [media_port] RTP /AVP 0",
                 400, "malformed \"m=\" line"},
        // Audio sent to many hosts at once: refused as not acceptable.
        BadOffer{"multicast",
                 "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP4 "
                 "224.1.2.3\n      t=0 0\n      m=audio [media_port] RTP/AVP 0",
                 488, "broadcast or multicast address 224.1.2.3"},
        BadOffer{"administratively scoped multicast",
                 "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP4 "
                 "239.1.2.3/32\n      t=0 0\n      m=audio [media_port] RTP/AVP 0",
                 488, "broadcast or multicast address 239.1.2.3"},
        BadOffer{"limited broadcast at media level",
                 "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP4 "
                 "127.0.0.1\n      t=0 0\n      m=audio [media_port] RTP/AVP 0\n"
                 "      c=IN IP4 255.255.255.255",
                 488, "broadcast or multicast address 255.255.255.255"},
        BadOffer{"IPv6 multicast",
                 "      v=0\n      o=c 1 1 IN IP4 127.0.0.1\n      s=-\n      c=IN IP6 "
                 "ff02::1\n      t=0 0\n      m=audio [media_port] RTP/AVP 0",
                 488, "broadcast or multicast address ff02::1"}),
    [](const auto& info) {
      QString name = info.param.label;
      return name.replace(' ', '_').toStdString();
    });

}  // namespace

namespace {

class TelephonyRefusedCallTest : public SipLineFixture {};

// Answering fails when every RTP port of the line is taken: the caller gets
// 503 and the call ends, nothing crashes.
TEST_F(TelephonyRefusedCallTest, ACallThatFindsNoFreeRtpPortGets503) {
  QUdpSocket taken;
  quint16 port = 0;
  for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
    const quint16 even = testenv::freeUdpPort() & ~1;
    if (even >= 1024 && taken.bind(QHostAddress::LocalHost, even)) port = even;
  }
  ASSERT_NE(port, 0);
  startLine(
      {QStringLiteral("RtpPortMin=%1").arg(port), QStringLiteral("RtpPortMax=%1").arg(port + 1)});
  CallObserver engine(line.data(), 1);
  SippProcess caller(writeScenario({"no port", kGoodOffer, 503, ""}));
  caller.start(linePort);
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));
  EXPECT_FALSE(engine.reached(State::Connected));
  EXPECT_EQ(engine.causeOf(State::Disconnected), 503);
}

}  // namespace

namespace {

// A call offered with the address 0.0.0.0 is answered as held (recvonly, the
// scenario checks it); a re-INVITE that then asks for our audio at a group
// address gets 488 and leaves the call as it was until the caller hangs up.
class TelephonyGroupReinviteTest : public SipLineFixture,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(TelephonyGroupReinviteTest, IsRefusedAndTheHeldCallGoesOn) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  const QString path =
      SippProcess::filledScenario("caller_held_then_group.xml.in", {{"@GROUP@", GetParam()}});
  ASSERT_FALSE(path.isEmpty());

  SippProcess caller(path);
  caller.start(linePort);
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));
  EXPECT_EQ(engine.states,
            (QList<State>{State::Offering, State::Connected, State::Disconnected, State::Idle}));
  EXPECT_TRUE(log.contains("re-INVITE refused with 488")) << log.lines().join('\n').toStdString();
  EXPECT_TRUE(log.contains("broadcast or multicast")) << log.lines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Groups, TelephonyGroupReinviteTest,
                         ::testing::Values("IN IP4 224.1.2.3", "IN IP4 239.1.2.3",
                                           "IN IP4 255.255.255.255", "IN IP6 ff02::1"),
                         [](const auto& info) {
                           QString name = info.param;
                           name.remove(QRegularExpression("[^A-Za-z0-9]"));
                           return name.toStdString();
                         });

}  // namespace
