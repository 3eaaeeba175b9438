/*
 * Reads and writes RTP packets in network byte order: parse() walks the fixed header, the CSRC
 * list, the optional header extension and the padding in that order, checking each length against
 * the bytes left before advancing, and leaves payload and extension pointing into the input;
 * build() checks the fields' ranges, writes the same layout and ends padding with a byte holding
 * its own length.
 */
#include "RtpPacket.h"

#include <cstring>

namespace telephony {

namespace {

// Big-endian readers and writers; the caller must ensure the bytes exist.
std::uint16_t read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t read32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

void write16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

void write32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

constexpr std::size_t kExtensionHeaderSize = 4;
constexpr std::size_t kMaxPadding = 255;

}  // namespace

const char* RtpPacket::parse(const std::uint8_t* data, std::size_t size, RtpPacket* packet) {
  if (data == nullptr || size < kFixedHeaderSize) return "shorter than an RTP header";
  if ((data[0] >> 6) != kVersion) return "not RTP version 2";
  RtpPacket p;
  const bool padded = (data[0] & 0x20) != 0;
  p.hasExtension = (data[0] & 0x10) != 0;
  p.csrcCount = data[0] & 0x0F;
  p.marker = (data[1] & 0x80) != 0;
  p.payloadType = data[1] & 0x7F;
  p.sequence = read16(data + 2);
  p.timestamp = read32(data + 4);
  p.ssrc = read32(data + 8);

  std::size_t offset = kFixedHeaderSize;
  const std::size_t csrcBytes = static_cast<std::size_t>(p.csrcCount) * 4;
  // Comparing against the bytes left rather than adding to offset keeps the test free of overflow;
  // offset is at most size here.
  if (size - offset < csrcBytes) return "CSRC list overruns the packet";
  for (int i = 0; i < p.csrcCount; ++i) p.csrc[i] = read32(data + offset + 4 * i);
  offset += csrcBytes;

  if (p.hasExtension) {
    if (size - offset < kExtensionHeaderSize) return "header extension overruns the packet";
    p.extensionProfile = read16(data + offset);
    const std::size_t words = read16(data + offset + 2);
    offset += kExtensionHeaderSize;
    // Dividing the remainder instead of multiplying words by 4 avoids overflow; e.g. 10 bytes left
    // allow at most 2 words.
    if ((size - offset) / 4 < words) return "header extension overruns the packet";
    p.extensionData = data + offset;
    p.extensionSize = words * 4;
    offset += p.extensionSize;
  }

  std::size_t end = size;
  if (padded) {
    // The padding count is the packet's last byte and includes itself; e.g. 4 on a 176-byte packet
    // moves the payload end to 172.
    const std::size_t padding = data[size - 1];
    if (padding == 0) return "padding length of zero";
    if (end - offset < padding) return "padding overruns the packet";
    end -= padding;
    p.paddingSize = padding;
  }
  // The payload may be empty when padding takes every byte after the headers; *packet is written
  // only here, so a failed parse leaves it unchanged.
  p.payload = data + offset;
  p.payloadSize = end - offset;
  *packet = p;
  return nullptr;
}

std::size_t RtpPacket::serializedSize() const {
  std::size_t size =
      kFixedHeaderSize + static_cast<std::size_t>(csrcCount) * 4 + payloadSize + paddingSize;
  if (hasExtension) size += kExtensionHeaderSize + extensionSize;
  return size;
}

std::size_t RtpPacket::build(std::uint8_t* out, std::size_t capacity) const {
  // Rejects values that do not fit their header bits: 4 bits of CSRC count, 7 of payload type, one
  // byte of padding length and a 16-bit extension word count.
  if (csrcCount < 0 || csrcCount > kMaxCsrcCount || payloadType > 0x7F) return 0;
  if (paddingSize > kMaxPadding) return 0;
  if (hasExtension && (extensionSize % 4 != 0 || extensionSize / 4 > 0xFFFF)) return 0;
  if ((payloadSize > 0 && payload == nullptr) || (extensionSize > 0 && extensionData == nullptr))
    return 0;
  const std::size_t size = serializedSize();
  if (out == nullptr || size > capacity) return 0;

  out[0] = static_cast<std::uint8_t>((kVersion << 6) | (paddingSize > 0 ? 0x20 : 0) |
                                     (hasExtension ? 0x10 : 0) | csrcCount);
  out[1] = static_cast<std::uint8_t>((marker ? 0x80 : 0) | payloadType);
  write16(out + 2, sequence);
  write32(out + 4, timestamp);
  write32(out + 8, ssrc);
  std::size_t offset = kFixedHeaderSize;
  for (int i = 0; i < csrcCount; ++i, offset += 4) write32(out + offset, csrc[i]);
  if (hasExtension) {
    write16(out + offset, extensionProfile);
    write16(out + offset + 2, static_cast<std::uint16_t>(extensionSize / 4));
    offset += kExtensionHeaderSize;
    if (extensionSize > 0) std::memcpy(out + offset, extensionData, extensionSize);
    offset += extensionSize;
  }
  if (payloadSize > 0) std::memcpy(out + offset, payload, payloadSize);
  offset += payloadSize;
  if (paddingSize > 0) {
    // Padding is zeros ended by a byte giving its own length, as parse() strips it; e.g.
    // paddingSize 3 writes 00 00 03.
    std::memset(out + offset, 0, paddingSize - 1);
    out[offset + paddingSize - 1] = static_cast<std::uint8_t>(paddingSize);
    offset += paddingSize;
  }
  return offset;
}

}  // namespace telephony
