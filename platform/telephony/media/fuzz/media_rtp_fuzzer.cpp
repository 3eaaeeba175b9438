// Feeds arbitrary bytes to the RTP parser: whatever it accepts must lie
// inside the input, and must build back into a packet that parses the same.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/telephony/media/G711.h"
#include "platform/telephony/media/RtpPacket.h"

using telephony::RtpPacket;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly size bytes, so reading one past the end is caught.
  std::vector<std::uint8_t> input(data, data + size);
  RtpPacket packet;
  if (RtpPacket::parse(input.data(), input.size(), &packet) != nullptr) return 0;

  const std::uint8_t* end = input.data() + input.size();
  require(packet.payload >= input.data() && packet.payload + packet.payloadSize <= end);
  require(packet.csrcCount >= 0 && packet.csrcCount <= RtpPacket::kMaxCsrcCount);
  if (packet.hasExtension) {
    require(packet.extensionData + packet.extensionSize <= packet.payload);
  }
  require(packet.serializedSize() == input.size());

  std::vector<std::uint8_t> rebuilt(packet.serializedSize());
  require(packet.build(rebuilt.data(), rebuilt.size()) == rebuilt.size());
  RtpPacket again;
  require(RtpPacket::parse(rebuilt.data(), rebuilt.size(), &again) == nullptr);
  require(again.sequence == packet.sequence && again.timestamp == packet.timestamp &&
          again.ssrc == packet.ssrc && again.payloadType == packet.payloadType &&
          again.marker == packet.marker && again.csrcCount == packet.csrcCount &&
          again.paddingSize == packet.paddingSize && again.payloadSize == packet.payloadSize &&
          again.extensionSize == packet.extensionSize);
  require(std::memcmp(again.payload, packet.payload, packet.payloadSize) == 0);

  // The audio path decodes every payload byte.
  int sum = 0;
  for (std::size_t i = 0; i < packet.payloadSize; ++i) {
    sum += telephony::G711::muLawToLinear(packet.payload[i]);
    sum += telephony::G711::aLawToMuLaw(packet.payload[i]);
  }
  return sum == 0x7FFFFFFF ? 1 : 0;
}
