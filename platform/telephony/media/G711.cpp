#include "G711.h"

#include <array>
#include <bit>
#include <cstdlib>

namespace telephony {

namespace {

constexpr int kSignBit = 0x80;
constexpr int kQuantMask = 0x0F;
constexpr int kSegShift = 4;
constexpr int kSegMask = 0x70;
constexpr int kMuLawBias = 0x84;

// Index of the first segment end that value does not exceed (8 when none).
constexpr int segmentOf(int value, const std::array<int, 8>& ends) {
  for (int i = 0; i < 8; ++i) {
    if (value <= ends[i]) return i;
  }
  return 8;
}

// Segment (0-7, 8 when out of range) of a biased magnitude: its top bit
// above bit 7.
constexpr int segmentOfMagnitude(int magnitude) {
  return std::bit_width(static_cast<unsigned>(magnitude | 0xFF)) - 8;
}

// Works on the full 16-bit magnitude, so positive and negative samples of
// the same size get the same code apart from the sign.
constexpr std::uint8_t encodeMuLaw(int sample) {
  const int mask = sample >= 0 ? 0xFF : 0x7F;
  const int magnitude = sample >= 0 ? kMuLawBias + sample : kMuLawBias - sample;
  const int segment = segmentOfMagnitude(magnitude);
  if (segment >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
  const int code = (segment << 4) | ((magnitude >> (segment + 3)) & kQuantMask);
  return static_cast<std::uint8_t>(code ^ mask);
}

constexpr std::int16_t decodeMuLaw(std::uint8_t code) {
  const int inverted = ~code & 0xFF;
  int value = ((inverted & kQuantMask) << 3) + kMuLawBias;
  value <<= (inverted & kSegMask) >> kSegShift;
  return static_cast<std::int16_t>((inverted & kSignBit) ? (kMuLawBias - value)
                                                         : (value - kMuLawBias));
}

constexpr std::uint8_t encodeALaw(int sample) {
  constexpr std::array<int, 8> ends{0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
  int value = sample >> 3;
  int mask = 0xD5;
  if (value < 0) {
    mask = 0x55;
    value = -value - 1;
  }
  const int segment = segmentOf(value, ends);
  if (segment >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
  int code = segment << 4;
  code |= (segment < 2) ? ((value >> 1) & kQuantMask) : ((value >> segment) & kQuantMask);
  return static_cast<std::uint8_t>(code ^ mask);
}

constexpr std::int16_t decodeALaw(std::uint8_t code) {
  const int flipped = code ^ 0x55;
  int value = (flipped & kQuantMask) << 4;
  const int segment = (flipped & kSegMask) >> kSegShift;
  if (segment == 0) {
    value += 8;
  } else {
    value += 0x108;
    value <<= segment - 1;
  }
  return static_cast<std::int16_t>((flipped & kSignBit) ? value : -value);
}

struct Tables {
  std::array<std::uint8_t, 65536> toMuLaw{};
  std::array<std::uint8_t, 65536> toALaw{};
  std::array<std::int16_t, 256> fromMuLaw{};
  std::array<std::int16_t, 256> fromALaw{};
  std::array<std::uint8_t, 256> aLawToMuLaw{};
};

// The mu-law code whose level lies nearest to value (the encoder truncates
// within a step, which would cost up to a whole step when transcoding).
std::uint8_t nearestMuLaw(const Tables& t, int value) {
  int best = 0;
  for (int code = 1; code < 256; ++code) {
    if (std::abs(t.fromMuLaw[code] - value) < std::abs(t.fromMuLaw[best] - value)) best = code;
  }
  return static_cast<std::uint8_t>(best);
}

Tables buildTables() {
  Tables t;
  for (int sample = -32768; sample <= 32767; ++sample) {
    const auto index = static_cast<std::uint16_t>(sample);
    t.toMuLaw[index] = encodeMuLaw(sample);
    t.toALaw[index] = encodeALaw(sample);
  }
  for (int code = 0; code < 256; ++code) {
    t.fromMuLaw[code] = decodeMuLaw(static_cast<std::uint8_t>(code));
    t.fromALaw[code] = decodeALaw(static_cast<std::uint8_t>(code));
  }
  for (int code = 0; code < 256; ++code) t.aLawToMuLaw[code] = nearestMuLaw(t, t.fromALaw[code]);
  return t;
}

// Built on first use (too large to build at compile time).
const Tables& tables() {
  static const Tables built = buildTables();
  return built;
}

}  // namespace

std::uint8_t G711::linearToMuLaw(std::int16_t sample) {
  return tables().toMuLaw[static_cast<std::uint16_t>(sample)];
}

std::int16_t G711::muLawToLinear(std::uint8_t code) { return tables().fromMuLaw[code]; }

std::uint8_t G711::linearToALaw(std::int16_t sample) {
  return tables().toALaw[static_cast<std::uint16_t>(sample)];
}

std::int16_t G711::aLawToLinear(std::uint8_t code) { return tables().fromALaw[code]; }

std::uint8_t G711::aLawToMuLaw(std::uint8_t code) { return tables().aLawToMuLaw[code]; }

}  // namespace telephony
