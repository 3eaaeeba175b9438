#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <cmath>

#include "CallObserver.h"
#include "LogCapture.h"
#include "SipLineFixture.h"
#include "SippProcess.h"
#include "platform/telephony/media/MediaSession.h"

using State = telephony::TelephonyCall::State;

namespace {

class TelephonyCallTest : public SipLineFixture {};

// One second of a loud 1 kHz tone.
QVector<qint16> tone() {
  QVector<qint16> samples(8000);
  for (int i = 0; i < samples.size(); ++i)
    samples[i] = qint16(12000 * std::sin(2 * M_PI * 1000 * i / 8000.0));
  return samples;
}

// mu-law bytes near 0xFF/0x7F are silence; a tone gives loud codes.
bool holdsSound(const QByteArray& muLaw) {
  for (char byte : muLaw)
    if ((quint8(byte) & 0x7F) < 0x60) return true;
  return false;
}

TEST_F(TelephonyCallTest, AnsweredAtTheConfiguredRingGetsEveryKeyAndTheCallerHangsUp) {
  startLine();
  CallObserver engine(line.data(), 3);
  SippProcess caller("caller_keys_then_bye.xml");
  caller.start(linePort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));

  EXPECT_EQ(engine.notifications, 1);
  EXPECT_EQ(engine.ringsWhenAnswered, 3);
  EXPECT_EQ(engine.callerId, QString("caller"));
  EXPECT_EQ(engine.states,
            (QList<State>{State::Offering, State::Connected, State::Disconnected, State::Idle}));
  EXPECT_EQ(engine.causeOf(State::Disconnected), 200);
  EXPECT_EQ(engine.digits, "0123456789*#");
}

TEST_F(TelephonyCallTest, TheIvrsAudioReachesTheCallerAndItsHangUpSendsBye) {
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_waits_for_bye.xml");
  caller.addArguments({"-rtp_echo"});
  caller.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 10000))
      << caller.report().toStdString();

  // sipp echoes what it receives: the tone coming back proves it arrived.
  telephony::MediaSession* media = engine.call->mediaSession();
  ASSERT_NE(media, nullptr);
  ASSERT_EQ(engine.call->playout(), media);
  QByteArray heard;
  QObject::connect(media, &telephony::MediaSession::recordedAudio,
                   [&](const QByteArray& audio) { heard += audio; });
  media->startRecording();
  media->enqueue(tone());
  EXPECT_TRUE(QTest::qWaitFor([&] { return holdsSound(heard); }, 10000));

  const quint16 rtpPort = media->localPort();
  engine.call->hangUp();
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));
  EXPECT_EQ(engine.states.at(engine.states.size() - 2), State::Disconnected);
  // The finished call goes, and its RTP port with it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine.call.isNull(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QUdpSocket probe;
        return probe.bind(QHostAddress("127.0.0.1"), rtpPort);
      },
      5000));
}

// A finished transaction is kept only briefly; a retransmission that comes
// after it (an ACK repeated during the call, the caller's answer to our BYE
// repeated after the call) is dropped without disturbing the call or the line.
TEST_F(TelephonyCallTest, RetransmissionsAfterTheTransactionsAreGoneAreIgnored) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_repeats_late.xml");
  caller.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 10000))
      << caller.report().toStdString();
  // The caller repeats its ACK 2 s after the first; hanging up before that
  // would cross it. With its transaction gone, the stack reports the ACK as
  // one it has no use for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains("strange ACK"); }, 10000))
      << caller.report().toStdString() << log.lines().join('\n').toStdString();
  ASSERT_TRUE(engine.call);
  engine.call->hangUp();
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  EXPECT_EQ(engine.states,
            (QList<State>{State::Offering, State::Connected, State::Disconnected, State::Idle}));

  // The line takes its next call as usual.
  SippProcess next("caller_keys_then_bye.xml");
  next.start(linePort);
  ASSERT_TRUE(next.waitForSuccess()) << next.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.states.count(State::Idle) == 2; }, 5000));
  EXPECT_EQ(engine.notifications, 2);
  EXPECT_EQ(engine.digits, "0123456789*#");
}

// Calls that end before they are answered: the caller's CANCEL, or the
// IVR's own hang-up while it rings (a final error response).
struct UnansweredCase {
  const char* scenario;
  bool ivrHangsUp;
  int cause;
};

class TelephonyUnansweredCallTest : public SipLineFixture,
                                    public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(TelephonyUnansweredCallTest, EndsDisconnectedWithTheSipCause) {
  const UnansweredCase& c = GetParam();
  startLine();
  CallObserver engine(line.data(), 0);
  if (c.ivrHangsUp)
    QObject::connect(line.data(), &telephony::TelephonyAddress::ringing, [&] {
      if (engine.rings == 2) engine.call->hangUp();
    });
  SippProcess caller(c.scenario);
  caller.start(linePort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));
  EXPECT_GE(engine.rings, 1);
  EXPECT_FALSE(engine.reached(State::Connected));
  EXPECT_EQ(engine.causeOf(State::Disconnected), c.cause);
}

INSTANTIATE_TEST_SUITE_P(Cases, TelephonyUnansweredCallTest,
                         ::testing::Values(UnansweredCase{"caller_cancels.xml", false, 487},
                                           UnansweredCase{"caller_refused_while_ringing.xml", true,
                                                          480}));

TEST_F(TelephonyCallTest, ASecondCallWhileTheLineHasOneIsRefusedBusy) {
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess first("caller_waits_for_bye.xml");
  first.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 10000))
      << first.report().toStdString();

  SippProcess second("caller_gets_busy.xml");
  second.start(linePort);
  EXPECT_TRUE(second.waitForSuccess()) << second.report().toStdString();
  EXPECT_EQ(engine.notifications, 1);

  engine.call->hangUp();
  EXPECT_TRUE(first.waitForSuccess()) << first.report().toStdString();
}

// A caller that never answers the line's BYE (it vanished, or a proxy
// between dropped its 200): the call is over once the BYE is sent, and the
// line answers its next call at once, while the stack still retries that
// BYE. Its end (the stack gives it up after 32 s) is logged as a call's end.
TEST_F(TelephonyCallTest, AByeNeverAnsweredLeavesTheLineFreeForItsNextCall) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess silent("caller_ignores_bye.xml", 60);
  silent.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 10000))
      << silent.report().toStdString();
  engine.call->hangUp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));
  EXPECT_EQ(engine.causeOf(State::Disconnected), 200);

  SippProcess next("caller_keys_then_bye.xml");
  next.start(linePort);
  EXPECT_TRUE(next.waitForSuccess()) << next.report().toStdString();
  EXPECT_EQ(engine.notifications, 2);
  EXPECT_EQ(engine.digits, "0123456789*#");
  EXPECT_EQ(engine.states, (QList<State>{State::Offering, State::Connected, State::Disconnected,
                                         State::Idle, State::Offering, State::Connected,
                                         State::Disconnected, State::Idle}));
  EXPECT_TRUE(silent.isRunning());
  EXPECT_FALSE(log.contains("call ended (408")) << log.lines().join('\n').toStdString();

  EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains("call ended (408"); }, 40000))
      << log.lines().join('\n').toStdString();
}

// Blind transfer, with sipp as the transferee: success only on a final 2xx
// in the NOTIFY; a failure leaves the call up for the IVR to end.
struct TransferCase {
  const char* scenario;
  bool succeeded;
  int code;
  int timeoutMs = 0;  // 0: the call's own
};

class TelephonyTransferTest : public SipLineFixture,
                              public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TelephonyTransferTest, ReportsTheTargetsOutcome) {
  const TransferCase& c = GetParam();
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller(c.scenario);
  caller.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 10000))
      << caller.report().toStdString();

  if (c.timeoutMs > 0) engine.call->setTransferTimeout(c.timeoutMs);
  ASSERT_TRUE(engine.call->blindTransfer("201"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.transfers.isEmpty(); }, 10000));
  EXPECT_EQ(std::get<0>(engine.transfers.first()), c.succeeded);
  EXPECT_EQ(std::get<1>(engine.transfers.first()), c.code);
  if (!c.succeeded) {
    EXPECT_FALSE(engine.reached(State::Disconnected));
    engine.call->hangUp();
  }
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Idle); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Cases, TelephonyTransferTest,
                         ::testing::Values(TransferCase{"transferee_accepts.xml", true, 200},
                                           TransferCase{"transferee_target_busy.xml", false, 486},
                                           TransferCase{"transferee_refuses.xml", false, 603},
                                           TransferCase{"transferee_never_reports.xml", false, 408,
                                                        300}));

TEST_F(TelephonyCallTest, ATransferTargetThatCouldChangeTheReferIsRefused) {
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_waits_for_bye.xml");
  caller.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 10000))
      << caller.report().toStdString();
  for (const char* target : {"", "201>\r\nX-Evil: 1", "201 202", "sip:a@b>;x", "20<1"}) {
    QString error;
    EXPECT_FALSE(engine.call->blindTransfer(target, &error)) << target;
    EXPECT_FALSE(error.isEmpty());
  }
  engine.call->hangUp();
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
}

}  // namespace

namespace {

// Stopping a line, or destroying it outright, ends a live call with BYE,
// reports the call's end and frees the line's SIP port.
class TelephonyLineStopTest : public SipLineFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TelephonyLineStopTest, EndsTheLiveCallAndFreesThePort) {
  const bool destroyOutright = GetParam();
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_waits_for_bye.xml");
  caller.start(linePort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.reached(State::Connected); }, 10000))
      << caller.report().toStdString();

  if (destroyOutright) {
    line.reset();
    service.reset();
  } else {
    QSignalSpy finished(service.get(), &telephony::TelephonyService::shutdownFinished);
    service->shutdown();
    EXPECT_TRUE(finished.wait(10000));
  }
  EXPECT_EQ(engine.states.mid(engine.states.size() - 2),
            (QList<State>{State::Disconnected, State::Idle}));
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  QUdpSocket probe;
  EXPECT_TRUE(probe.bind(QHostAddress::LocalHost, linePort));
}

INSTANTIATE_TEST_SUITE_P(Cases, TelephonyLineStopTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "destroyed" : "stopped");
                         });

}  // namespace
