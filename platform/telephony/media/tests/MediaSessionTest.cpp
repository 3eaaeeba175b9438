/*
 * Tests the RTP media session end to end over loopback UDP. Each test opens a session on an even
 * local port and drives it from an RtpPeer that sends recorded RFC 4733 captures, hand-made RTP
 * packets or spandsp-generated key tones. It then checks what the session emits: packets on the
 * wire, item start and finish signals, digits, recorded audio, rejection reports and peer-gone
 * reports. EventLog turns those signals into strings and lists, so a test can poll them with
 * waitFor and compare exact sequences. Every session must be given a peer with expect() or start()
 * before its incoming packets count.
 */
#include <gtest/gtest.h>
#include <spandsp.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "PcapReader.h"
#include "RtpPeer.h"
#include "platform/telephony/media/G711.h"
#include "platform/telephony/media/MediaSession.h"
#include "tests/support/TestEnvironment.h"

using telephony::G711;
using telephony::MediaSession;

namespace {

// Payload type given to start() for telephone events. The tests that want tone detection in the
// audio pass -1 instead.
constexpr int kTelephoneEventPt = 101;
// Upper bound for every poll in the file. A wait that runs out fails its ASSERT instead of
// hanging.
constexpr int kWaitMs = 10000;

std::unique_ptr<MediaSession> openSession() {
  // Clearing the low bit makes the base even. The session binds only even ports, and the range
  // base..base+200 leaves room to skip ports that are taken.
  const quint16 base = testenv::freeUdpPort() & ~1;
  QString error;
  // On failure the session is null and error holds the reason, which the EXPECT prints. Callers
  // must still check for null.
  auto session = MediaSession::open(QHostAddress::LocalHost, base, base + 200, &error);
  EXPECT_NE(session, nullptr) << error.toStdString();
  return session;
}

QVector<QByteArray> capture(const QString& name) {
  return PcapReader::udpPayloads(
      QStringLiteral("/usr/share/sip-tester/dtmf_2833_%1.pcap").arg(name));
}

QString captureName(QChar key) {
  // Maps a key to the suffix of its capture file, for example '*' to "star", '#' to "pound" and
  // '5' to "5".
  return key == '*' ? QStringLiteral("star") : key == '#' ? QStringLiteral("pound") : QString(key);
}

// The keys as tones in 20 ms payloads of the codec, then silence.
QVector<QByteArray> toneKeyPayloads(const char* keys, std::uint8_t (*encode)(std::int16_t)) {
  // Passing nullptr lets spandsp allocate the generator state, which dtmf_tx_free releases below.
  dtmf_tx_state_t* tx = dtmf_tx_init(nullptr);
  // A length of -1 makes spandsp read keys as a NUL-terminated string. A return of 0 means every
  // key was queued.
  EXPECT_EQ(dtmf_tx_put(tx, keys, -1), 0);
  QVector<qint16> audio;
  std::array<int16_t, 160> frame;
  int produced = 0;
  // The last call before the end may fill less than a frame, so only the first produced samples
  // are appended. The loop stops when the generator returns 0.
  while ((produced = dtmf_tx(tx, frame.data(), frame.size())) > 0) {
    audio += QVector<qint16>(frame.begin(), frame.begin() + produced);
  }
  dtmf_tx_free(tx);
  // 1600 zero samples are 200 ms at 8 kHz, which is ten 20 ms frames of silence after the last
  // tone.
  audio += QVector<qint16>(1600, 0);
  QVector<QByteArray> payloads;
  // Splits the audio into 160-sample chunks, one per 20 ms packet, and encodes each sample as one
  // codec byte. The min() lets a final chunk be shorter when the audio length is not a multiple of
  // 160.
  for (qsizetype at = 0; at < audio.size(); at += 160) {
    QByteArray payload;
    for (qsizetype i = at; i < std::min<qsizetype>(at + 160, audio.size()); ++i) {
      payload += char(encode(audio[i]));
    }
    payloads << payload;
  }
  return payloads;
}

// Events of a session in the order they arrived, as text ("S1 F1 X2 ").
class EventLog : public QObject {
 public:
  // Each lambda is connected with this as its context, so destroying the log disconnects it. A
  // test can reset the log from inside a slot, as the deletion test does.
  explicit EventLog(MediaSession* session) {
    connect(session, &MediaSession::itemStarted, this,
            [this](quint64 id) { text += QStringLiteral("S%1 ").arg(id); });
    // A finished item is logged as F plus its id when completed and X plus its id when cut short.
    // For example, a cancelled item 3 appends "X3 ".
    connect(session, &MediaSession::itemFinished, this, [this](quint64 id, bool completed) {
      text += QStringLiteral("%1%2 ").arg(completed ? 'F' : 'X').arg(id);
    });
    connect(session, &MediaSession::digitReceived, this, [this](QChar d) { digits += d; });
    connect(session, &MediaSession::recordedAudio, this,
            [this](const QByteArray& audio) { recorded += audio; });
    connect(session, &MediaSession::packetRejected, this,
            [this](const QString& reason) { rejected << reason; });
    connect(session, &MediaSession::peerGone, this,
            [this](const QString& reason) { gone << reason; });
  }
  // Runs the event loop while polling, so queued signals from the session reach the lambdas. It
  // returns false if condition is still false after kWaitMs.
  bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kWaitMs);
  }

  // Space-separated S, F and X entries in arrival order. Tests count the spaces to know how many
  // entries have arrived.
  QString text;
  QString digits;
  // Concatenated recorded bytes. In the recording test these are compared as mu-law codes, 160 per
  // 20 ms frame.
  QByteArray recorded;
  QStringList rejected;
  QStringList gone;
};

// Fixture with one open session whose signals are already logged. The session has no peer yet, so
// each test calls expect() or start() itself.
class MediaSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = openSession();
    // ASSERT in SetUp skips the test body when no port could be bound.
    ASSERT_NE(session, nullptr);
    log = std::make_unique<EventLog>(session.get());
  }
  // The log is dropped before the session member is destroyed. In the deletion test both are
  // already null here.
  void TearDown() override { log.reset(); }

  // Sends the shipped capture of each key, as sipp replays them.
  void sendKeys(const QString& keys) {
    for (const QChar key : keys) {
      for (const QByteArray& packet : capture(captureName(key))) {
        // Packets go from peer's own socket to the session's bound port. They count only if peer's
        // address is the one the session was told about.
        peer.sendRaw(packet, session->localPort());
      }
    }
  }

  RtpPeer peer;
  std::unique_ptr<MediaSession> session;
  std::unique_ptr<EventLog> log;
};

// Opens sessions on one small range until open fails. Every session must land on an even port
// inside the range, and the failure must come with a reason.
TEST(MediaSessionOpen, BindsEvenPortsInTheRangeUntilNoneIsLeft) {
  // The block of eight free ports leaves the range base-1..base+4 unused by other sockets.
  const quint16 base = testenv::freeUdpPortBlock(8) + 2;
  std::vector<std::unique_ptr<MediaSession>> sessions;
  QString error;
  while (auto session = MediaSession::open(QHostAddress::LocalHost, base - 1, base + 4, &error)) {
    EXPECT_EQ(session->localPort() % 2, 0);
    EXPECT_GE(session->localPort(), base);
    EXPECT_LE(session->localPort(), base + 4);
    sessions.push_back(std::move(session));
    // The range holds at most three even ports, so a fourth success would mean a port was reused
    // or was odd.
    ASSERT_LE(sessions.size(), 3u);
  }
  EXPECT_FALSE(sessions.empty());
  EXPECT_FALSE(error.isEmpty());

  error.clear();
  // A single odd port offers no even port, so open must fail and explain why.
  EXPECT_EQ(MediaSession::open(QHostAddress::LocalHost, 5001, 5001, &error), nullptr);
  EXPECT_FALSE(error.isEmpty()) << "a range without an even port";
  // A null address must fail even when no error pointer is given.
  EXPECT_EQ(MediaSession::open(QHostAddress(), 5000, 6000, nullptr), nullptr);
}

struct CodecCase {
  MediaSession::Codec codec;
  // The static RTP payload type of the codec: 0 for PCMU and 8 for PCMA.
  int payloadType;
  // The G711 encoder used to build the bytes the session is expected to send.
  std::uint8_t (*encode)(std::int16_t);
};

TEST_F(MediaSessionTest, SendsQueuedItemsThenSilenceOnTheClock) {
  const CodecCase cases[] = {{MediaSession::Codec::Pcmu, 0, &G711::linearToMuLaw},
                             {MediaSession::Codec::Pcma, 8, &G711::linearToALaw}};
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.payloadType);
    auto s = openSession();
    EventLog events(s.get());
    RtpPeer receiver;
    // Items queued before start() play back to back with no padding. The 400 samples fill packets
    // 0 and 1 and half of packet 2, and the 100 samples fill the rest of packet 2 and 20 bytes of
    // packet 3, which silence completes.
    const auto first = s->enqueue(QVector<qint16>(400, 1000));
    const auto second = s->enqueue(QVector<qint16>(100, -1000));
    s->start(QHostAddress::LocalHost, receiver.port(), c.codec, kTelephoneEventPt);
    // Eight packets cover both items and some trailing silence. The clock keeps sending after the
    // queue is empty.
    ASSERT_TRUE(receiver.waitForPackets(8));
    s->stop();

    const auto& packets = receiver.packets();
    EXPECT_TRUE(packets[0].marker);
    QByteArray audio;
    for (int i = 0; i < packets.size(); ++i) {
      EXPECT_EQ(packets[i].payloadType, c.payloadType);
      EXPECT_EQ(packets[i].payload.size(), 160);
      EXPECT_EQ(packets[i].ssrc, packets[0].ssrc);
      if (i > 0) {
        EXPECT_FALSE(packets[i].marker);
        // The quint16 cast makes the check hold across a sequence number wrap from 65535 to 0.
        EXPECT_EQ(quint16(packets[i].sequence - packets[i - 1].sequence), 1);
        // 160 timestamp units per packet, one per sample at 8 kHz, matching the 160-byte payloads.
        EXPECT_EQ(packets[i].timestamp - packets[i - 1].timestamp, 160u);
      }
      audio += packets[i].payload;
    }
    QByteArray expected(400, char(c.encode(1000)));
    expected += QByteArray(100, char(c.encode(-1000)));
    // Whatever follows the two items must be the codec's encoding of zero.
    expected += QByteArray(audio.size() - expected.size(), char(c.encode(0)));
    EXPECT_EQ(audio, expected);
    EXPECT_EQ(events.text, QStringLiteral("S%1 F%1 S%2 F%2 ").arg(first).arg(second));
  }
}

TEST_F(MediaSessionTest, PurgeFinishesThePlayingItemAndDropsTheRest) {
  // 8000 * 30 samples are 30 s of audio, so the item is surely still playing when purge() is
  // called.
  const auto playing = session->enqueue(QVector<qint16>(8000 * 30, 500));
  // This queued item must vanish without any start or finish signal, as the exact log text below
  // checks.
  session->enqueue(QVector<qint16>(160, 500));
  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  ASSERT_TRUE(log->waitFor([&] { return !log->text.isEmpty(); }));
  session->purge();
  ASSERT_TRUE(log->waitFor([&] { return log->text.contains('X'); }));
  EXPECT_EQ(log->text, QStringLiteral("S%1 X%1 ").arg(playing));

  // After the purge the clock goes on with silence.
  const int sent = peer.packets().size();
  ASSERT_TRUE(peer.waitForPackets(sent + 3));
  // 0xFF is the mu-law code for a zero sample, so purged time is filled with silence.
  EXPECT_EQ(peer.packets().last().payload, QByteArray(160, char(0xFF)));
  EXPECT_EQ(log->text, QStringLiteral("S%1 X%1 ").arg(playing));
}

TEST_F(MediaSessionTest, StopFinishesThePlayingItemOnceAndRefusesNewItems) {
  const auto playing = session->enqueue(QVector<qint16>(8000 * 30, 500));
  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  ASSERT_TRUE(log->waitFor([&] { return !log->text.isEmpty(); }));
  session->stop();
  // The second stop() must not report the playing item again. The log is expected to hold exactly
  // one X for it.
  session->stop();
  // An item enqueued after stop() still gets an id but is finished at once as not completed.
  const auto late = session->enqueue(QVector<qint16>(160, 1));
  // Three entries are awaited: S for the playing item, then X for it, then X for the late item.
  ASSERT_TRUE(log->waitFor([&] { return log->text.count(' ') >= 3; }));
  EXPECT_EQ(log->text, QStringLiteral("S%1 X%1 X%2 ").arg(playing).arg(late));
}

TEST_F(MediaSessionTest, TurnsReplayedCapturesIntoDigitsOnce) {
  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  // The leading "11" checks that two presses of the same key stay two digits, while each key's
  // capture yields exactly one digit.
  const QString keys = QStringLiteral("11#0123456789*#");
  sendKeys(keys);
  ASSERT_TRUE(log->waitFor([&] { return log->digits.size() >= keys.size(); }))
      << log->digits.toStdString();
  EXPECT_EQ(log->digits, keys);
  EXPECT_TRUE(log->rejected.isEmpty()) << log->rejected.join(", ").toStdString();
}

TEST_F(MediaSessionTest, DropsPacketsFromForeignAddressesButNotFromOtherPorts) {
  RtpPeer foreign(QHostAddress(QStringLiteral("127.0.0.2")));
  ASSERT_EQ(foreign.address(), QHostAddress(QStringLiteral("127.0.0.2")));
  // The peer's declared port differs from the one it sends from.
  session->start(QHostAddress::LocalHost, peer.port() + 1, MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  // Recording is on while foreign audio arrives, so the check at the end can prove foreign
  // payloads never reach it.
  session->startRecording();
  for (const QByteArray& packet : capture("5")) foreign.sendRaw(packet, session->localPort());
  // 0x11 bytes mark foreign audio, so they can be searched for in the recording.
  foreign.sendRtp(0, QByteArray(160, 0x11), session->localPort());
  ASSERT_TRUE(log->waitFor([&] { return !log->rejected.isEmpty(); }));
  EXPECT_TRUE(log->rejected.first().contains("127.0.0.2")) << log->rejected.first().toStdString();

  // peer sends from peer.port(), not from the declared port+1, and the key is still taken. Only
  // the source address must match.
  sendKeys("7");
  ASSERT_TRUE(log->waitFor([&] { return !log->digits.isEmpty(); }));
  session->stopRecording();
  EXPECT_EQ(log->digits, "7");
  EXPECT_FALSE(log->recorded.contains(char(0x11))) << "foreign audio reached the recording";
}

TEST_F(MediaSessionTest, MalformedPacketsChangeNothingButAreReported) {
  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  const QByteArray badVersion = QByteArray::fromHex("40650001000000010000000103");
  const QByteArray csrcOverrun = QByteArray::fromHex("8f650001000000010000000100000002");
  const QByteArray shortEvent = QByteArray::fromHex("80e50001000000010000000103");
  // All three are sent before a valid key, so the digit that follows shows the bad packets left
  // the decoding state untouched.
  for (const QByteArray& bad : {badVersion, csrcOverrun, shortEvent}) {
    peer.sendRaw(bad, session->localPort());
  }
  sendKeys("2");
  ASSERT_TRUE(log->waitFor([&] { return !log->digits.isEmpty(); }));
  EXPECT_EQ(log->digits, "2");
  ASSERT_FALSE(log->rejected.isEmpty());
  EXPECT_TRUE(log->rejected.first().contains("version")) << log->rejected.first().toStdString();
  // Three bad packets yield one report, and it names the first packet's problem.
  EXPECT_EQ(log->rejected.size(), 1) << "reports are rate-limited";
}

TEST_F(MediaSessionTest, RecordingFollowsTheClockWithSilenceInTheGap) {
  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  session->startRecording();
  // 0x11 marks the caller's frames, so their position in the recording can be found with indexOf.
  const QByteArray partA(3 * 160, char(0x11));
  for (int i = 0; i < 3; ++i) peer.sendRtp(0, partA.mid(i * 160, 160), session->localPort());
  // Waiting until all 480 marked bytes are recorded ensures the gap measured next starts after
  // them.
  ASSERT_TRUE(log->waitFor([&] { return log->recorded.count(char(0x11)) == partA.size(); }));
  // Let the clock run on without packets.
  const qsizetype gapStart = log->recorded.size();
  // With no packets arriving, the recording still grows by 160 bytes per tick. Five more frames
  // are awaited.
  ASSERT_TRUE(log->waitFor([&] { return log->recorded.size() >= gapStart + 5 * 160; }));
  // A-law from the caller is recorded as mu-law.
  const std::uint8_t aLaw = G711::linearToALaw(-3000);
  // Payload type 8 is A-law. The recording is kept in mu-law, so these bytes must appear
  // converted.
  for (int i = 0; i < 2; ++i) peer.sendRtp(8, QByteArray(160, char(aLaw)), session->localPort());
  const char muLaw = char(G711::aLawToMuLaw(aLaw));
  ASSERT_TRUE(log->waitFor([&] { return log->recorded.count(muLaw) == 320; }));
  session->stopRecording();
  const QByteArray recording = log->recorded;

  EXPECT_EQ(recording.size() % 160, 0);
  const qsizetype a = recording.indexOf(partA);
  ASSERT_GE(a, 0);
  // Everything recorded before the caller's first frame is mu-law silence.
  EXPECT_EQ(recording.left(a), QByteArray(a, char(0xFF)));
  const qsizetype b = recording.indexOf(QByteArray(320, muLaw));
  ASSERT_GT(b, a + partA.size());
  EXPECT_GE(b - (a + partA.size()), 5 * 160) << "the gap holds at least the frames waited for";
  EXPECT_EQ(recording.mid(a + partA.size(), b - a - partA.size()),
            QByteArray(b - a - partA.size(), char(0xFF)));
  // Frames after the A-law part, up to stopRecording(), are silence too.
  EXPECT_EQ(recording.mid(b + 320), QByteArray(recording.size() - b - 320, char(0xFF)));

  // Nothing arrives after stopRecording() returned.
  const int sent = peer.packets().size();
  // Three more sent packets show the clock has ticked on while the recording stayed the same size.
  ASSERT_TRUE(peer.waitForPackets(sent + 3));
  EXPECT_EQ(log->recorded.size(), recording.size());
}

TEST(MediaSessionDualStack, ServesAnIpv4PeerFromAnAnyAddressSocket) {
  const quint16 base = testenv::freeUdpPort() & ~1;
  QString error;
  // An Any-address socket may be dual-stack, yet it must still receive from and send to an IPv4
  // loopback peer.
  auto session = MediaSession::open(QHostAddress::Any, base, base + 200, &error);
  ASSERT_NE(session, nullptr) << error.toStdString();
  EventLog log(session.get());
  RtpPeer peer;
  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu, 101);
  for (const QByteArray& packet : capture("9")) peer.sendRaw(packet, session->localPort());
  ASSERT_TRUE(log.waitFor([&] { return !log.digits.isEmpty(); }));
  EXPECT_EQ(log.digits, "9");
  // Outgoing packets must also reach the IPv4 peer.
  EXPECT_TRUE(peer.waitForPackets(2));
}

// A peer whose port is closed answers each packet with ICMP "port
// unreachable"; after some seconds of that the far end counts as gone, for
// an IPv4 socket and for a dual-stack one sending to a mapped address.
class MediaSessionPeerGone : public ::testing::TestWithParam<QHostAddress::SpecialAddress> {};

TEST_P(MediaSessionPeerGone, IsReportedOnceWhenThePeersAddressRefusesTheStream) {
  const quint16 base = testenv::freeUdpPort() & ~1;
  QString error;
  // Run once with a LocalHost socket and once with an Any socket, as set up by
  // INSTANTIATE_TEST_SUITE_P below.
  auto session = MediaSession::open(QHostAddress(GetParam()), base, base + 200, &error);
  ASSERT_NE(session, nullptr) << error.toStdString();
  EventLog log(session.get());
  // Nothing listens on this port, so each packet the session sends draws a refusal.
  const quint16 closedPort = testenv::closedUdpPort();
  session->start(QHostAddress::LocalHost, closedPort, MediaSession::Codec::Pcmu, 101);
  ASSERT_TRUE(log.waitFor([&] { return !log.gone.isEmpty(); }));
  // The report must name the declared peer as address:port.
  EXPECT_TRUE(log.gone.first().contains(QStringLiteral("127.0.0.1:%1").arg(closedPort)))
      << log.gone.first().toStdString();
  EXPECT_TRUE(log.gone.first().contains("refused")) << log.gone.first().toStdString();
  // The stream goes on (the call's owner decides), without a second report.
  const quint64 id = session->enqueue(QVector<qint16>(800, 0));
  ASSERT_TRUE(log.waitFor([&] { return log.text.contains(QStringLiteral("F%1").arg(id)); }));
  EXPECT_EQ(log.gone.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sockets, MediaSessionPeerGone,
                         ::testing::Values(QHostAddress::LocalHost, QHostAddress::Any));

// Key tones in the audio itself, for a peer that offers no telephone events.
TEST_F(MediaSessionTest, DetectsToneDigitsInTheAudio) {
  const CodecCase cases[] = {{MediaSession::Codec::Pcmu, 0, &G711::linearToMuLaw},
                             {MediaSession::Codec::Pcma, 8, &G711::linearToALaw}};
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.payloadType);
    auto s = openSession();
    EventLog events(s.get());
    // A telephone-event type of -1 makes the session look for key tones in the audio itself.
    s->start(QHostAddress::LocalHost, peer.port(), c.codec, -1);

    // Includes '*', '#' and the letter key 'D', so the detector must handle more than digits.
    const char keys[] = "159*#0D";
    for (const QByteArray& payload : toneKeyPayloads(keys, c.encode)) {
      peer.sendRtp(c.payloadType, payload, s->localPort());
    }
    // Waiting for seven digits and then comparing for equality catches both missing and extra
    // detections.
    ASSERT_TRUE(events.waitFor([&] { return events.digits.size() >= 7; }))
        << events.digits.toStdString();
    // A telephone event afterwards shows nothing else was left to come.
    EXPECT_EQ(events.digits, QString::fromLatin1(keys));
  }
}

// The caller may send as soon as our answer is out, before its ACK is seen
// and the media started: those packets count once the media starts.
struct EarlyPacketCase {
  // Label for SCOPED_TRACE, so a failure shows which case ran.
  const char* name;
  // Either kTelephoneEventPt, to send the key's capture, or -1, to send generated tones as PCMU
  // audio.
  int telephoneEventPt;
  QChar key;
};

TEST_F(MediaSessionTest, TakesThePeersPacketsThatCameBetweenTheAnswerAndTheStart) {
  const EarlyPacketCase cases[] = {{"telephone event", kTelephoneEventPt, '5'},
                                   {"tone in the audio", -1, '3'}};
  // Made once and shared by both cases. Every session reports its address in the same way.
  RtpPeer foreign(QHostAddress(QStringLiteral("127.0.0.2")));
  for (const EarlyPacketCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = openSession();
    EventLog events(s.get());
    // expect() names the peer before start(), so its packets are held rather than refused.
    s->expect(QHostAddress::LocalHost, peer.port());
    if (c.telephoneEventPt >= 0) {
      for (const QByteArray& packet : capture(captureName(c.key)))
        peer.sendRaw(packet, s->localPort());
    } else {
      // A one-key NUL-terminated string, as toneKeyPayloads hands it to dtmf_tx_put with length
      // -1.
      const char keys[] = {char(c.key.toLatin1()), 0};
      for (const QByteArray& payload : toneKeyPayloads(keys, &G711::linearToMuLaw))
        peer.sendRtp(0, payload, s->localPort());
    }
    // A stranger's packet, sent last, is refused at once: the media thread
    // has then seen the peer's packets before it.
    foreign.sendRtp(0, QByteArray(160, 0x11), s->localPort());
    ASSERT_TRUE(events.waitFor([&] { return !events.rejected.isEmpty(); }));
    EXPECT_TRUE(events.rejected.first().contains("127.0.0.2"))
        << events.rejected.first().toStdString();
    // A report that mentions more rejected packets would mean some of peer's packets were refused
    // along with the stranger's.
    EXPECT_FALSE(events.rejected.first().contains("more rejected"))
        << "the peer's packets were refused: " << events.rejected.first().toStdString();
    // Held packets must not yield digits until start().
    EXPECT_TRUE(events.digits.isEmpty()) << "a key before the media started";

    // The PCMU codec is used in both cases, to match how the tones were encoded.
    s->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu, c.telephoneEventPt);
    ASSERT_TRUE(events.waitFor([&] { return !events.digits.isEmpty(); }));
    EXPECT_EQ(events.digits, QString(c.key));
    // Still one report after start(): the held packets were accepted, not refused late.
    EXPECT_EQ(events.rejected.size(), 1) << events.rejected.join(", ").toStdString();
  }
}

TEST_F(MediaSessionTest, RefusesPacketsBeforeTheAnswer) {
  // No expect() or start() has been called, so these packets have no accepted peer.
  sendKeys("5");
  ASSERT_TRUE(log->waitFor([&] { return !log->rejected.isEmpty(); }));
  EXPECT_TRUE(log->rejected.first().contains("before the media started"))
      << log->rejected.first().toStdString();
  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  sendKeys("7");
  ASSERT_TRUE(log->waitFor([&] { return !log->digits.isEmpty(); }));
  // Only "7" proves the refused "5" was not kept and replayed at start().
  EXPECT_EQ(log->digits, "7") << "a packet refused before the answer was taken later";
}

// A peer that streams long before its ACK cannot make the session keep
// everything: beyond about a second the rest is refused, the first kept.
TEST_F(MediaSessionTest, KeepsABoundedNumberOfPacketsBeforeTheStart) {
  session->expect(QHostAddress::LocalHost, peer.port());
  sendKeys("4");
  // 100 packets of 20 ms are two seconds of silence, more than the session holds before start().
  // They are sent after the key so the key's packets are among the first kept.
  for (int i = 0; i < 100; ++i) peer.sendRtp(0, QByteArray(160, char(0xFF)), session->localPort());
  // The report shows some of the overflow was refused.
  ASSERT_TRUE(log->waitFor([&] { return !log->rejected.isEmpty(); }));
  EXPECT_TRUE(log->rejected.first().contains("before the media started"))
      << log->rejected.first().toStdString();
  EXPECT_TRUE(log->digits.isEmpty());
  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  ASSERT_TRUE(log->waitFor([&] { return !log->digits.isEmpty(); }));
  // The key's packets were kept because they came first, while the later silence was dropped.
  EXPECT_EQ(log->digits, "4");
}

// Two short items start and finish within one tick, so their four signals
// are delivered together; deleting the session at the first must stop the rest.
TEST_F(MediaSessionTest, DeletingTheSessionFromASlotIsSafe) {
  // Ten samples are far shorter than a 160-sample packet, so both items start and finish within
  // one tick.
  session->enqueue(QVector<qint16>(10, 1));
  session->enqueue(QVector<qint16>(10, 1));
  int calls = 0;
  // The slot destroys the session while the session is emitting its own signal.
  QObject::connect(session.get(), &MediaSession::itemStarted, [&] {
    ++calls;
    // The log goes first, so its lambdas are disconnected before the session's destruction.
    log.reset();
    session.reset();
  });
  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, kWaitMs));
  // Exactly one call shows the second itemStarted was not delivered once the session was gone.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(session, nullptr);
}

}  // namespace
