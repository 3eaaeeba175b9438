#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace telephony {

// One RTP packet's fixed header, CSRC list, header extension and payload.
// parse() checks every length against the buffer; the extension and payload
// point into the parsed buffer and are valid only as long as it is.
struct RtpPacket {
  static constexpr std::size_t kFixedHeaderSize = 12;
  static constexpr int kVersion = 2;
  static constexpr int kMaxCsrcCount = 15;

  bool marker = false;
  std::uint8_t payloadType = 0;
  std::uint16_t sequence = 0;
  std::uint32_t timestamp = 0;
  std::uint32_t ssrc = 0;
  int csrcCount = 0;
  std::array<std::uint32_t, kMaxCsrcCount> csrc{};
  bool hasExtension = false;
  std::uint16_t extensionProfile = 0;
  const std::uint8_t* extensionData = nullptr;  // 32-bit words, big-endian
  std::size_t extensionSize = 0;                // in bytes, a multiple of 4
  std::size_t paddingSize = 0;                  // when building: padding bytes to add
  const std::uint8_t* payload = nullptr;
  std::size_t payloadSize = 0;

  // Fills *packet from data. Returns nullptr on success, otherwise a short
  // reason why the bytes are no valid RTP packet (for the log).
  static const char* parse(const std::uint8_t* data, std::size_t size, RtpPacket* packet);

  // The bytes build() writes for this packet.
  std::size_t serializedSize() const;

  // Writes the packet into out. Returns the bytes written, or 0 when the
  // packet does not fit into capacity or its fields are out of range.
  std::size_t build(std::uint8_t* out, std::size_t capacity) const;
};

}  // namespace telephony
