#pragma once

#include <cstdint>

namespace telephony {

// G.711 mu-law and A-law sample conversion through lookup tables.
class G711 {
 public:
  static std::uint8_t linearToMuLaw(std::int16_t sample);
  static std::int16_t muLawToLinear(std::uint8_t code);
  static std::uint8_t linearToALaw(std::int16_t sample);
  static std::int16_t aLawToLinear(std::uint8_t code);
  static std::uint8_t aLawToMuLaw(std::uint8_t code);

  static constexpr std::uint8_t kMuLawSilence = 0xFF;
  static constexpr std::uint8_t kALawSilence = 0xD5;
};

}  // namespace telephony
