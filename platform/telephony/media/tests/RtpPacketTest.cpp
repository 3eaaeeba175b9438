/*
 * Tests RtpPacket::parse and build against recorded captures and hand-made byte vectors. Digit and
 * A-law captures must parse with the expected fields, and malformed headers must be refused
 * without touching the result. Built output must parse back to the same fields, and no prefix of a
 * built packet may yield pointers past its end. build must also refuse fields it cannot encode or
 * a buffer that is too small. parse returns null on success and non-null on failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "PcapReader.h"
#include "platform/telephony/media/RtpPacket.h"

using telephony::RtpPacket;

namespace {

const QString kCaptures = QStringLiteral("/usr/share/sip-tester");

const std::uint8_t* bytesOf(const QByteArray& data) {
  return reinterpret_cast<const std::uint8_t*>(data.constData());
}

TEST(MediaRtpPacket, ParsesEveryRecordedDigitPacket) {
  // Twelve digit captures of ten packets each are expected. The marker is set only on the first
  // packet of each capture, and with no CSRCs or extension the 4-byte payload starts right after
  // the fixed header.
  const QStringList files = QDir(kCaptures).entryList({QStringLiteral("dtmf_2833_*.pcap")});
  ASSERT_EQ(files.size(), 12);
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    QString error;
    const QVector<QByteArray> packets = PcapReader::udpPayloads(kCaptures + "/" + file, &error);
    ASSERT_EQ(packets.size(), 10) << error.toStdString();
    for (int i = 0; i < packets.size(); ++i) {
      RtpPacket p;
      ASSERT_EQ(RtpPacket::parse(bytesOf(packets[i]), packets[i].size(), &p), nullptr);
      EXPECT_EQ(p.payloadType, 101);
      EXPECT_EQ(p.marker, i == 0);
      EXPECT_EQ(p.payloadSize, 4u);
      EXPECT_EQ(p.csrcCount, 0);
      EXPECT_FALSE(p.hasExtension);
      EXPECT_EQ(p.payload, bytesOf(packets[i]) + RtpPacket::kFixedHeaderSize);
    }
  }
}

TEST(MediaRtpPacket, ReadsTheFieldsOfARecordedPacket) {
  const QVector<QByteArray> packets = PcapReader::udpPayloads(kCaptures + "/dtmf_2833_1.pcap");
  ASSERT_EQ(packets.size(), 10);
  RtpPacket first;
  RtpPacket last;
  ASSERT_EQ(RtpPacket::parse(bytesOf(packets[0]), packets[0].size(), &first), nullptr);
  ASSERT_EQ(RtpPacket::parse(bytesOf(packets[9]), packets[9].size(), &last), nullptr);
  EXPECT_EQ(first.sequence, 0x1F30);
  EXPECT_EQ(first.timestamp, 0x33E0u);
  EXPECT_EQ(first.ssrc, 0x0E05384Eu);
  EXPECT_EQ(first.payload[0], 1);           // event: key 1
  EXPECT_EQ(last.sequence, 0x1F37);         // the end packet, sent three times
  EXPECT_EQ(last.payload[1] & 0x80, 0x80);  // end bit
}

TEST(MediaRtpPacket, ParsesRecordedALawAudio) {
  const QVector<QByteArray> packets = PcapReader::udpPayloads(kCaptures + "/g711a.pcap");
  ASSERT_FALSE(packets.isEmpty());
  for (const QByteArray& data : packets) {
    RtpPacket p;
    ASSERT_EQ(RtpPacket::parse(bytesOf(data), data.size(), &p), nullptr);
    EXPECT_EQ(p.payloadType, 8);
    // Everything past the fixed header must be payload, so these captures carry no CSRCs,
    // extension or padding.
    EXPECT_EQ(p.payloadSize, static_cast<std::size_t>(data.size()) - RtpPacket::kFixedHeaderSize);
  }
}

struct Malformed {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> header(std::uint8_t first, std::size_t extra = 0, std::uint8_t fill = 0) {
  // A 12-byte fixed header whose first byte carries version, padding, extension and CSRC count,
  // with sequence 1, timestamp 2 and SSRC 3. It is followed by extra bytes of fill.
  std::vector<std::uint8_t> bytes{first, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
  bytes.insert(bytes.end(), extra, fill);
  return bytes;
}

TEST(MediaRtpPacket, RejectsMalformedPackets) {
  // The low nibble of the first byte counts CSRCs: 0x83 asks for three (12 bytes) with only 8
  // present, and 0x8F asks for fifteen with none. 0x90 sets the extension bit, and 0xA0 sets the
  // padding bit, whose length is the last byte.
  std::vector<Malformed> cases = {
      {"empty", {}},
      {"short of the fixed header", {0x80, 0x00, 0x00, 0x01, 0x00}},
      {"version 0", header(0x00, 4)},
      {"version 1", header(0x40, 4)},
      {"version 3", header(0xC0, 4)},
      {"CSRC count past the end", header(0x83, 8)},
      {"full CSRC list missing", header(0x8F)},
      {"extension header cut short", header(0x90, 2)},
      {"extension length past the end",
       [] {
         auto b = header(0x90);
         b.insert(b.end(), {0xBE, 0xDE, 0x00, 0x02, 1, 2, 3, 4});  // two words, one present
         return b;
       }()},
      {"extension length of 65535 words",
       [] {
         auto b = header(0x90);
         b.insert(b.end(), {0xBE, 0xDE, 0xFF, 0xFF});
         return b;
       }()},
      {"padding longer than the payload",
       [] {
         auto b = header(0xA0, 3);
         b.push_back(200);
         return b;
       }()},
      {"padding into the CSRC list",
       [] {
         // With one CSRC the four extra bytes are the CSRC list itself, so a padding length of 5
         // would reach back into it.
         auto b = header(0xA1, 4);
         b.back() = 5;
         return b;
       }()},
      {"padding length of zero", header(0xA0, 4, 0)},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    RtpPacket p;
    // Sentinel: any write by a failing parse changes it.
    p.payloadType = 42;
    EXPECT_NE(RtpPacket::parse(c.bytes.data(), c.bytes.size(), &p), nullptr);
    EXPECT_EQ(p.payloadType, 42) << "a rejected packet must leave the result alone";
  }
}

TEST(MediaRtpPacket, EmptyPayloadAndPaddingOnlyAreValid) {
  auto bare = header(0x80);
  RtpPacket p;
  ASSERT_EQ(RtpPacket::parse(bare.data(), bare.size(), &p), nullptr);
  EXPECT_EQ(p.payloadSize, 0u);
  auto paddingOnly = header(0xA0, 4);
  // The padding count of 4 covers all four extra bytes, leaving a zero-length payload.
  paddingOnly.back() = 4;
  ASSERT_EQ(RtpPacket::parse(paddingOnly.data(), paddingOnly.size(), &p), nullptr);
  EXPECT_EQ(p.payloadSize, 0u);
  EXPECT_EQ(p.paddingSize, 4u);
}

RtpPacket fullPacket(const std::vector<std::uint8_t>& payload,
                     const std::vector<std::uint8_t>& extension) {
  RtpPacket p;
  p.marker = true;
  p.payloadType = 101;
  p.sequence = 0xFFFF;
  p.timestamp = 0xDEADBEEF;
  p.ssrc = 0x01020304;
  p.csrcCount = 3;
  p.csrc = {7, 8, 9};
  p.hasExtension = true;
  p.extensionProfile = 0xBEDE;
  // The packet only points into the caller's vectors, which must outlive it.
  p.extensionData = extension.data();
  p.extensionSize = extension.size();
  p.paddingSize = 3;
  p.payload = payload.data();
  p.payloadSize = payload.size();
  return p;
}

TEST(MediaRtpPacket, BuildsWhatItParses) {
  const std::vector<std::uint8_t> payload{1, 2, 3, 4, 5};
  const std::vector<std::uint8_t> extension{9, 9, 9, 9, 8, 8, 8, 8};
  const RtpPacket original = fullPacket(payload, extension);
  std::vector<std::uint8_t> buffer(original.serializedSize());
  // build returns the number of bytes written, which must equal serializedSize.
  ASSERT_EQ(original.build(buffer.data(), buffer.size()), buffer.size());

  RtpPacket parsed;
  ASSERT_EQ(RtpPacket::parse(buffer.data(), buffer.size(), &parsed), nullptr);
  EXPECT_TRUE(parsed.marker);
  EXPECT_EQ(parsed.payloadType, 101);
  EXPECT_EQ(parsed.sequence, 0xFFFF);
  EXPECT_EQ(parsed.timestamp, 0xDEADBEEFu);
  EXPECT_EQ(parsed.ssrc, 0x01020304u);
  ASSERT_EQ(parsed.csrcCount, 3);
  EXPECT_EQ(parsed.csrc[2], 9u);
  EXPECT_EQ(parsed.extensionProfile, 0xBEDE);
  EXPECT_EQ(
      std::vector<std::uint8_t>(parsed.extensionData, parsed.extensionData + parsed.extensionSize),
      extension);
  EXPECT_EQ(parsed.paddingSize, 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(parsed.payload, parsed.payload + parsed.payloadSize),
            payload);
}

// Every prefix of a packet with all optional parts either fails or yields
// parts that lie inside the prefix.
TEST(MediaRtpPacket, NeverPointsOutsideATruncatedBuffer) {
  const std::vector<std::uint8_t> payload(20, 0x55);
  const std::vector<std::uint8_t> extension(12, 0x66);
  const RtpPacket original = fullPacket(payload, extension);
  std::vector<std::uint8_t> full(original.serializedSize());
  ASSERT_GT(original.build(full.data(), full.size()), 0u);
  // Each prefix from zero bytes up to the full packet is tried, and only those that parse are
  // checked.
  for (std::size_t size = 0; size <= full.size(); ++size) {
    std::vector<std::uint8_t> prefix(full.begin(), full.begin() + size);
    RtpPacket p;
    if (RtpPacket::parse(prefix.data(), prefix.size(), &p) != nullptr) continue;
    const std::uint8_t* end = prefix.data() + prefix.size();
    EXPECT_LE(p.payload + p.payloadSize, end) << size;
    if (p.hasExtension) {
      EXPECT_LE(p.extensionData + p.extensionSize, end) << size;
    }
  }
}

TEST(MediaRtpPacket, RefusesToBuildWhatDoesNotFit) {
  const std::vector<std::uint8_t> payload(160, 0xFF);
  RtpPacket p;
  p.payload = payload.data();
  p.payloadSize = payload.size();
  std::vector<std::uint8_t> buffer(200);
  // The 12-byte fixed header plus 160 payload bytes needs 172, so 171 is one byte short.
  EXPECT_EQ(p.build(buffer.data(), 171), 0u) << "one byte short";
  EXPECT_EQ(p.build(buffer.data(), 172), 172u);

  struct Bad {
    const char* name;
    void (*spoil)(RtpPacket&);
  };
  const Bad bad[] = {
      {"payload type above 127", [](RtpPacket& q) { q.payloadType = 128; }},
      {"16 CSRCs", [](RtpPacket& q) { q.csrcCount = 16; }},
      {"negative CSRC count", [](RtpPacket& q) { q.csrcCount = -1; }},
      {"padding above 255", [](RtpPacket& q) { q.paddingSize = 256; }},
      {"extension not whole words",
       [](RtpPacket& q) {
         q.hasExtension = true;
         q.extensionSize = 3;
         // Non-null data, so that only the 3-byte size, which is not a multiple of four, is wrong.
         q.extensionData = q.payload;
       }},
      {"payload size without data", [](RtpPacket& q) { q.payload = nullptr; }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    RtpPacket spoilt = p;
    b.spoil(spoilt);
    EXPECT_EQ(spoilt.build(buffer.data(), buffer.size()), 0u);
  }
}

}  // namespace
