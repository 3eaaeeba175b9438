/*
 * Feeds recorded key-press captures and hand-made telephone-event payloads into
 * TelephoneEventDetector and checks that each key press yields its key exactly once. feed parses
 * every packet and appends whatever nonzero key onPacket returns. Each replay builds a fresh
 * detector, so no state carries between cases.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PcapReader.h"
#include "platform/telephony/media/RtpPacket.h"
#include "platform/telephony/media/TelephoneEventDetector.h"

using telephony::RtpPacket;
using telephony::TelephoneEventDetector;

namespace {

// The shipped capture of one key press: 10 packets, the end sent three times.
QVector<QByteArray> capture(char key) {
  // The files for '*' and '#' are named star and pound; every other key names its file by itself.
  const QString name = key == '*'   ? QStringLiteral("star")
                       : key == '#' ? QStringLiteral("pound")
                                    : QString(QChar::fromLatin1(key));
  return PcapReader::udpPayloads(
      QStringLiteral("/usr/share/sip-tester/dtmf_2833_%1.pcap").arg(name));
}

std::string feed(TelephoneEventDetector& detector, const QVector<QByteArray>& packets) {
  std::string keys;
  for (const QByteArray& data : packets) {
    RtpPacket p;
    if (RtpPacket::parse(reinterpret_cast<const std::uint8_t*>(data.constData()), data.size(),
                         &p) != nullptr) {
      ADD_FAILURE() << "capture packet does not parse";
      continue;
    }
    if (const char key = detector.onPacket(p.marker, p.timestamp, p.payload, p.payloadSize))
      keys += key;
  }
  return keys;
}

// Replays of the captures, as a caller's phone would send them, with the
// keys each must yield.
struct Replay {
  const char* name;
  std::function<QVector<QByteArray>()> packets;
  std::string keys;
};

QVector<QByteArray> keys(const std::string& sequence) {
  QVector<QByteArray> packets;
  for (const char key : sequence) packets += capture(key);
  return packets;
}

QVector<QByteArray> dropFirst(QVector<QByteArray> packets, int count) { return packets.mid(count); }

TEST(MediaTelephoneEvent, TurnsReplayedCapturesIntoEachKeyOnce) {
  // Repeating one capture repeats identical timestamps, yet each press must count. Dropping four
  // packets loses the marked start, and dropping seven leaves only the three end copies. A stale
  // end copy of 2 after key 4 must yield nothing more.
  const Replay replays[] = {
      {"every key in order", [] { return keys("0123456789*#"); }, "0123456789*#"},
      {"the same key twice with identical timestamps", [] { return keys("11#"); }, "11#"},
      {"one key three times", [] { return keys("555"); }, "555"},
      {"timestamps going backwards", [] { return keys("9190"); }, "9190"},
      {"start packets lost", [] { return dropFirst(capture('7'), 4); }, "7"},
      {"only the end packets arrive", [] { return dropFirst(capture('3'), 7); }, "3"},
      {"a late end copy of the key before",
       [] {
         QVector<QByteArray> packets = keys("24");
         packets.push_back(capture('2').last());
         return packets;
       },
       "24"},
      {"every packet twice",
       [] {
         QVector<QByteArray> packets;
         for (const QByteArray& p : keys("8*")) packets << p << p;
         return packets;
       },
       "8*"},
  };
  for (const Replay& replay : replays) {
    SCOPED_TRACE(replay.name);
    const QVector<QByteArray> packets = replay.packets();
    ASSERT_FALSE(packets.isEmpty());
    TelephoneEventDetector detector;
    EXPECT_EQ(feed(detector, packets), replay.keys);
  }
}

TEST(MediaTelephoneEvent, MapsEventsToKeys) {
  // Events 0 to 9 are digits, 10 and 11 are '*' and '#', and 12 to 15 are 'A' to 'D'; 16 and
  // negatives give 0.
  EXPECT_EQ(TelephoneEventDetector::keyOfEvent(0), '0');
  EXPECT_EQ(TelephoneEventDetector::keyOfEvent(10), '*');
  EXPECT_EQ(TelephoneEventDetector::keyOfEvent(11), '#');
  EXPECT_EQ(TelephoneEventDetector::keyOfEvent(12), 'A');
  EXPECT_EQ(TelephoneEventDetector::keyOfEvent(15), 'D');
  EXPECT_EQ(TelephoneEventDetector::keyOfEvent(16), 0) << "flash is no key";
  EXPECT_EQ(TelephoneEventDetector::keyOfEvent(-1), 0);
}

TEST(MediaTelephoneEvent, ShortPayloadIsMalformedAndChangesNothing) {
  TelephoneEventDetector detector;
  // Byte 0 is the event, and 0x80 in byte 1 is the end bit, set in end and clear in start.
  const std::uint8_t start[] = {4, 0x0A, 0x00, 0xA0};
  const std::uint8_t end[] = {4, 0x8A, 0x03, 0x20};
  EXPECT_EQ(detector.onPacket(true, 1000, start, sizeof start), '4');
  bool malformed = false;
  // Three bytes at a new timestamp are reported as malformed and must not begin an event. The end
  // at timestamp 1000 therefore still belongs to the '4' already reported and yields nothing.
  EXPECT_EQ(detector.onPacket(false, 2000, start, 3, &malformed), 0);
  EXPECT_TRUE(malformed);
  EXPECT_EQ(detector.onPacket(false, 1000, end, sizeof end, &malformed), 0)
      << "the short packet must not have started a new event";
  EXPECT_FALSE(malformed);
  EXPECT_EQ(detector.onPacket(false, 0, nullptr, 0, &malformed), 0);
  EXPECT_TRUE(malformed);
}

TEST(MediaTelephoneEvent, NonKeyEventsYieldNothing) {
  TelephoneEventDetector detector;
  const std::uint8_t flash[] = {16, 0x0A, 0x00, 0xA0};
  const std::uint8_t key[] = {5, 0x0A, 0x00, 0xA0};
  // Event 16 maps to no key, so the flash yields nothing, while a later key with its own marker
  // and timestamp still reports.
  EXPECT_EQ(detector.onPacket(true, 100, flash, sizeof flash), 0);
  EXPECT_EQ(detector.onPacket(true, 900, key, sizeof key), '5');
}

}  // namespace
