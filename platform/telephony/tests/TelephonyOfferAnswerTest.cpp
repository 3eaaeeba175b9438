#include <gtest/gtest.h>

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

// The caller's answer in its ACK to the offer the line put in its 200 (the
// caller's re-INVITE had none). @NEW@ is the port the answer moves to.
struct AckAnswer {
  const char* label;
  QString answer;      // empty: the ACK carries none
  bool moves;          // the line's audio goes to @NEW@ from then on
  bool holds;          // the call reports Hold
  const char* logged;  // a warning when the answer is not taken
};

class TelephonyOfferAnswerTest : public SipLineFixture,
                                 public ::testing::WithParamInterface<AckAnswer> {};

QString answerWith(const char* media, const char* connection = "127.0.0.1",
                   const char* attribute = "") {
  return QStringLiteral(
             "v=0\no=caller 1 2 IN IP4 127.0.0.1\ns=-\nc=IN IP4 %1\nt=0 0\nm=audio @NEW@ "
             "RTP/AVP %2\na=rtpmap:0 PCMU/8000\na=rtpmap:8 PCMA/8000\na=rtpmap:101 "
             "telephone-event/8000\n%3")
      .arg(QLatin1String(connection), QLatin1String(media), QLatin1String(attribute));
}

// The media follows an answer it can use, and only such an answer: where
// the audio went before the re-INVITE and after the ACK shows it.
TEST_P(TelephonyOfferAnswerTest, TheAnswerInTheAckIsAppliedOrTheMediaStays) {
  const AckAnswer& ack = GetParam();
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  PacketCounter before, after;
  QString answer = ack.answer;
  answer.replace(QLatin1String("@NEW@"), QString::number(after.port()));
  const QString path =
      SippProcess::filledScenario("caller_asks_our_offer.xml.in",
                                  {{"@OLD@", QString::number(before.port())}, {"@ANSWER@", answer}});
  ASSERT_FALSE(path.isEmpty());
  SippProcess caller(path);
  caller.start(linePort);

  // The call's audio reaches the first port before the re-INVITE.
  ASSERT_TRUE(QTest::qWaitFor([&] { return before.count() > 0; }, 10000))
      << caller.report().toStdString();
  // Then the ACK is taken: audio at the new port, the hold, or the warning.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (ack.moves) return after.count() > 0;
        if (ack.holds) return log.contains("put on hold by the far end");
        return log.contains(ack.logged);
      },
      5000))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  // The caller stays a second after its ACK, then hangs up: by the end of
  // the call any audio still going to the old port has arrived there.
  const int old = before.count();
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  if (ack.moves || ack.holds) {
    EXPECT_EQ(before.count(), old) << "audio still went to the old port";
  } else {
    EXPECT_GT(before.count(), old) << "the audio stopped though the answer was not taken";
  }
  if (!ack.moves) {
    EXPECT_EQ(after.count(), 0);
  }
  const QList<State> expected =
      ack.holds ? QList<State>{State::Offering, State::Connected, State::Hold, State::Disconnected,
                               State::Idle}
                : QList<State>{State::Offering, State::Connected, State::Disconnected, State::Idle};
  EXPECT_EQ(engine.states, expected);
}

const QString kMoves = answerWith("0 101");
const QString kHolds = answerWith("0 101", "127.0.0.1", "a=sendonly");
const QString kHoldsTheOldWay = answerWith("0 101", "0.0.0.0");
const QString kOtherCodec = answerWith("8 101");
const QString kGroup = answerWith("0 101", "224.0.0.1");

INSTANTIATE_TEST_SUITE_P(
    Cases, TelephonyOfferAnswerTest,
    ::testing::Values(
        AckAnswer{"a_new_port", kMoves, true, false, ""},
        AckAnswer{"sendonly", kHolds, false, true, ""},
        AckAnswer{"the_address_0_0_0_0", kHoldsTheOldWay, false, true, ""},
        AckAnswer{"no_answer", "", false, false,
                  "the ACK carries no answer to our offer; the media stays as it was"},
        AckAnswer{"a_codec_not_offered", kOtherCodec, false, false,
                  "the answer chooses a codec we did not offer"},
        AckAnswer{"a_multicast_address", kGroup, false, false,
                  "broadcast or multicast"},
        AckAnswer{"unreadable", "this is not a session description", false, false,
                  "the answer in the ACK cannot be used (unreadable SDP"}),
    [](const ::testing::TestParamInfo<AckAnswer>& info) { return std::string(info.param.label); });

}  // namespace
