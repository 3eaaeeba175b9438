// Peers that send what no honest caller sends: requests outside any call,
// and mid-call offers the line has to judge. Raw SIP over a UDP socket of the
// test, so every byte is the test's choice.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTest>
#include <QUdpSocket>

#include "CallObserver.h"
#include "LogCapture.h"
#include "SipLineFixture.h"
#include "PacketCounter.h"
#include "SippProcess.h"
#include "platform/telephony/media/MediaSession.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A SIP peer on a UDP socket of its own: sends requests, collects what comes back.
class RawSipPeer {
 public:
  RawSipPeer() { socket_.bind(QHostAddress::LocalHost, 0); }
  quint16 port() const { return socket_.localPort(); }

  void send(const QString& request, quint16 linePort) {
    socket_.writeDatagram(request.toUtf8(), QHostAddress::LocalHost, linePort);
  }
  // Serves the event loop until a message whose first line matches arrives.
  QString waitFor(const QRegularExpression& firstLine, int timeoutMs = 5000) {
    QString found;
    QTest::qWaitFor(
        [&] {
          while (socket_.hasPendingDatagrams()) {
            const QString message = QString::fromUtf8(socket_.receiveDatagram().data());
            received_ << message;
            if (found.isEmpty() && firstLine.match(message.section("\r\n", 0, 0)).hasMatch())
              found = message;
          }
          return !found.isEmpty();
        },
        timeoutMs);
    return found;
  }
  QStringList received() const { return received_; }

 private:
  QUdpSocket socket_;
  QStringList received_;
};

QString outOfDialogRefer(quint16 peerPort, quint16 linePort, const QString& callId,
                         const QString& toTag) {
  return QStringLiteral(
             "REFER sip:ivr@127.0.0.1:%2 SIP/2.0\r\n"
             "Via: SIP/2.0/UDP 127.0.0.1:%1;branch=z9hG4bK-%4\r\n"
             "From: <sip:attacker@127.0.0.1:%1>;tag=a1\r\n"
             "To: <sip:ivr@127.0.0.1:%2>%5\r\n"
             "Call-ID: %3\r\n"
             "CSeq: 1 REFER\r\n"
             "Contact: <sip:victim@127.0.0.1:%1>\r\n"
             "Refer-To: <sip:victim@127.0.0.1:%1>\r\n"
             "Max-Forwards: 70\r\n"
             "Content-Length: 0\r\n\r\n")
      .arg(peerPort)
      .arg(linePort)
      .arg(callId)
      .arg(QString(callId).remove(QRegularExpression("[^a-z0-9]")))
      .arg(toTag.isEmpty() ? QString() : ";tag=" + toTag);
}

// The methods a peer is told the line takes outside its calls: REFER and
// MESSAGE are not among them.
const QString kAllowOutsideCalls =
    "INVITE, ACK, BYE, CANCEL, OPTIONS, PRACK, SUBSCRIBE, NOTIFY, UPDATE";

QString headerOf(const QString& message, const QString& name) {
  return message.section("\r\n" + name + ":", 1).section("\r\n", 0, 0).trimmed();
}

class TelephonyHostilePeer : public SipLineFixture {};

// Accepting such a REFER would make the line send NOTIFYs to any Contact.
// Outside its calls the line takes no REFER at all, whether the REFER starts
// a dialog of its own or names one the line does not have: 405, with the
// methods the line does take there.
TEST_F(TelephonyHostilePeer, AReferThatBelongsToNoCallIsRefusedAndNotifiesNobody) {
  startLine();
  RawSipPeer peer;
  struct Case {
    QString callId;
    QString toTag;
    QString status;
  };
  const Case cases[] = {{"refer-1@attacker", "", "405"},
                        {"refer-2@attacker", "", "405"},
                        {"refer-3@attacker", "nosuchdialog", "405"}};
  for (const Case& c : cases) {
    peer.send(outOfDialogRefer(peer.port(), linePort, c.callId, c.toTag), linePort);
    const QString response = peer.waitFor(QRegularExpression("^SIP/2.0 [2-6]\\d\\d"));
    EXPECT_TRUE(response.startsWith("SIP/2.0 " + c.status)) << response.toStdString();
    EXPECT_EQ(headerOf(response, "Call-ID"), c.callId);
    EXPECT_EQ(headerOf(response, "Allow"), kAllowOutsideCalls);
  }
  // An OPTIONS after them: its answer comes after anything the line sent for the REFERs.
  peer.send(QStringLiteral("OPTIONS sip:ivr@127.0.0.1:%2 SIP/2.0\r\n"
                           "Via: SIP/2.0/UDP 127.0.0.1:%1;branch=z9hG4bK-options\r\n"
                           "From: <sip:attacker@127.0.0.1:%1>;tag=a2\r\n"
                           "To: <sip:ivr@127.0.0.1:%2>\r\nCall-ID: options@attacker\r\n"
                           "CSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n")
                .arg(peer.port())
                .arg(linePort),
            linePort);
  const QString options = peer.waitFor(QRegularExpression("^SIP/2.0 200"));
  EXPECT_FALSE(options.isEmpty());
  EXPECT_EQ(headerOf(options, "Allow"), kAllowOutsideCalls);
  EXPECT_TRUE(peer.received().filter(QRegularExpression("^NOTIFY")).isEmpty())
      << peer.received().join("\n----\n").toStdString();
}

// Nothing reads a MESSAGE sent outside a call, so it is not acknowledged as
// received: 405 with the methods the line takes there, whatever it carries.
TEST_F(TelephonyHostilePeer, AMessageOutsideACallIsNotAllowed) {
  startLine();
  RawSipPeer peer;
  const char* bodies[] = {"", "hello"};
  int n = 0;
  for (const char* body : bodies) {
    const QString callId = QStringLiteral("message-%1@peer").arg(++n);
    peer.send(QStringLiteral("MESSAGE sip:ivr@127.0.0.1:%2 SIP/2.0\r\n"
                             "Via: SIP/2.0/UDP 127.0.0.1:%1;branch=z9hG4bK-message%3\r\n"
                             "From: <sip:peer@127.0.0.1:%1>;tag=m%3\r\n"
                             "To: <sip:ivr@127.0.0.1:%2>\r\nCall-ID: %4\r\n"
                             "CSeq: 1 MESSAGE\r\nMax-Forwards: 70\r\n"
                             "Content-Type: text/plain\r\nContent-Length: %5\r\n\r\n%6")
                  .arg(peer.port())
                  .arg(linePort)
                  .arg(n)
                  .arg(callId)
                  .arg(qstrlen(body))
                  .arg(QString::fromLatin1(body)),
              linePort);
    const QString response = peer.waitFor(QRegularExpression("^SIP/2.0 [2-6]\\d\\d"));
    EXPECT_TRUE(response.startsWith("SIP/2.0 405 Method Not Allowed")) << response.toStdString();
    EXPECT_EQ(headerOf(response, "Call-ID"), callId);
    EXPECT_EQ(headerOf(response, "Allow"), kAllowOutsideCalls);
  }
}

// The caller moves its media to port 1, holds the call on port 2 (sendonly,
// then the address 0.0.0.0), sends an offer that cannot be read (488, the
// call stays held) and resumes on port 3. The scenario checks each answer's
// direction; the ports show where audio went; the call reports the hold and
// the resumption once each.
TEST_F(TelephonyHostilePeer, ReInvitesMoveHoldAndResumeTheMediaAndABadOfferChangesNothing) {
  startLine();
  CallObserver engine(line.data(), 1);
  PacketCounter moved, held, resumed;
  const QString path = SippProcess::filledScenario("caller_reinvites.xml.in",
                                                   {{"@P1@", QString::number(moved.port())},
                                                    {"@P2@", QString::number(held.port())},
                                                    {"@P3@", QString::number(resumed.port())}});
  ASSERT_FALSE(path.isEmpty());

  SippProcess caller(path);
  caller.start(linePort);
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  EXPECT_GT(moved.count(), 0);
  EXPECT_EQ(held.count(), 0);
  EXPECT_GT(resumed.count(), 0);
  using State = CallObserver::State;
  EXPECT_EQ(engine.states, (QList<State>{State::Offering, State::Connected, State::Hold,
                                         State::Connected, State::Disconnected, State::Idle}));
}

// Packets the media session drops are logged, at most once a second.
TEST_F(TelephonyHostilePeer, RejectedRtpPacketsAreLoggedRateLimited) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  QStringList rejected;
  SippProcess caller("caller_waits_for_bye.xml");
  caller.start(linePort);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return engine.reached(CallObserver::State::Connected); }, 10000));
  QObject::connect(engine.call, &telephony::TelephonyCall::mediaRejected, engine.call,
                   [&rejected](const QString& reason) { rejected << reason; });
  QUdpSocket junk;
  for (int i = 0; i < 50; ++i)
    junk.writeDatagram(QByteArray("abc"), QHostAddress::LocalHost,
                       engine.call->mediaSession()->localPort());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rejected.isEmpty(); }, 5000));
  EXPECT_EQ(rejected.first().left(19), "malformed RTP packe") << rejected.join('\n').toStdString();
  EXPECT_LT(rejected.size(), 3) << rejected.join('\n').toStdString();
  EXPECT_TRUE(log.contains("RTP malformed RTP packet")) << log.lines().join('\n').toStdString();
  engine.call->hangUp();
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
}

// A REFER from the caller inside its own call is refused (403): the line
// transfers its callers but is never transferred. No NOTIFY follows (the
// scenario fails on one) and the call goes on until the caller's BYE.
TEST_F(TelephonyHostilePeer, AReferFromTheCallerInItsOwnCallIsRefusedAndTheCallGoesOn) {
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  SippProcess caller("caller_refers_in_call.xml");
  caller.start(linePort);
  EXPECT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  using State = CallObserver::State;
  EXPECT_EQ(engine.states,
            (QList<State>{State::Offering, State::Connected, State::Disconnected, State::Idle}));
  EXPECT_EQ(engine.causeOf(State::Disconnected), 200);
  EXPECT_TRUE(engine.transfers.isEmpty());
  EXPECT_TRUE(log.contains("REFER from the far end refused"))
      << log.lines().join('\n').toStdString();
}

// A caller whose media port is closed: every packet of ours to it meets ICMP
// port unreachable, as forged ICMP would make it seem. The refusals alone end
// nothing; the line asks the caller with an in-dialog OPTIONS, and only a
// caller that does not answer it (or answers that the call is not its) counts
// as gone.
struct ProbeCase {
  const char* name;
  const char* scenario;  // a template in the scenarios folder
  bool lost;             // the call reports connectionLost
  int probes;            // OPTIONS the line sends
};

class TelephonyRefusedMedia : public SipLineFixture,
                              public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(TelephonyRefusedMedia, OnlyAFarEndThatDoesNotAnswerOptionsIsLost) {
  // The discard port: nothing on this machine listens there, and no test may
  // bind it (it is privileged), so the kernel refuses what is sent to it.
  const QString closedPort = QStringLiteral("9");
  const ProbeCase& c = GetParam();
  LogCapture log;
  startLine();
  CallObserver engine(line.data(), 1);
  const QString path = SippProcess::filledScenario(c.scenario, {{"@MEDIA_PORT@", closedPort}});
  ASSERT_FALSE(path.isEmpty());
  SippProcess caller(path);
  caller.start(linePort);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return engine.reached(CallObserver::State::Connected); }, 10000));
  QStringList lost;
  QObject::connect(engine.call, &telephony::TelephonyCall::connectionLost, engine.call,
                   [&](const QString& reason) {
                     lost << reason;
                     engine.call->hangUp();
                   });
  // The refusals last 5 s before the first OPTIONS, which waits 5 s at most.
  EXPECT_TRUE(caller.waitForSuccess(25000)) << caller.report().toStdString();
  if (c.lost) EXPECT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, 12000));
  const bool ended =
      QTest::qWaitFor([&] { return engine.reached(CallObserver::State::Idle); }, 5000);
  const QString journal = log.lines().join('\n');
  ASSERT_TRUE(ended) << journal.toStdString();
  EXPECT_EQ(lost.size(), c.lost ? 1 : 0) << lost.join('\n').toStdString();
  EXPECT_EQ(journal.count("asking the far end with OPTIONS"), c.probes) << journal.toStdString();
  EXPECT_EQ(journal.count("the far end answered OPTIONS"), c.lost ? 0 : c.probes)
      << journal.toStdString();
  // A caller that stayed ended the call itself (the others were hung up).
  if (!c.lost) EXPECT_EQ(engine.causeOf(CallObserver::State::Disconnected), 200);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelephonyRefusedMedia,
    ::testing::Values(
        // Asked again after a second spell of refusals; a 405 is an answer too.
        ProbeCase{"ACallerAnsweringEachOptionsStays", "caller_probed_answers.xml.in", false, 2},
        ProbeCase{"ACallerAnswering481IsLost", "caller_probed_refuses.xml.in", true, 1},
        // Its answer comes after the 5 s the line waits for it. (A caller
        // that never answers holds the call's next request, the BYE, until
        // the stack gives the OPTIONS up after 32 s.)
        ProbeCase{"ACallerAnsweringTooLateIsLost", "caller_probed_answers_late.xml.in", true, 1},
        // Its SIP port is closed too: the OPTIONS itself meets ICMP.
        ProbeCase{"ACallerThatLeftWithoutAWordIsLost", "caller_probed_leaves.xml.in", true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
