// Feeds arbitrary packet sequences to the telephone-event detector. The
// input is a series of records: one flag byte (bit 0 marker), a 32-bit
// timestamp, a length byte and that many payload bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/telephony/media/RtpPacket.h"
#include "platform/telephony/media/TelephoneEventDetector.h"

using telephony::TelephoneEventDetector;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool isKey(char key) { return std::strchr("0123456789*#ABCD", key) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TelephoneEventDetector detector;
  std::size_t packets = 0;
  std::size_t keys = 0;
  std::size_t at = 0;
  while (size - at >= 6) {
    const bool marker = (data[at] & 1) != 0;
    std::uint32_t timestamp = 0;
    std::memcpy(&timestamp, data + at + 1, sizeof(timestamp));
    const std::size_t length = std::min<std::size_t>(data[at + 5], size - at - 6);
    at += 6;
    // A copy of exactly length bytes, so an overread is caught.
    std::vector<std::uint8_t> payload(data + at, data + at + length);
    at += length;
    bool malformed = false;
    const char key =
        detector.onPacket(marker, timestamp, payload.data(), payload.size(), &malformed);
    ++packets;
    require(!(malformed && key != 0));
    require(malformed == (length < 4));
    if (key != 0) {
      require(isKey(key));
      ++keys;
    }
  }
  require(keys <= packets);
  return 0;
}
