#include <gtest/gtest.h>
#include <spandsp.h>

#include <cstdint>
#include <cstdlib>

#include "platform/telephony/media/G711.h"

using telephony::G711;

namespace {

struct KnownCode {
  std::int16_t sample;
  std::uint8_t muLaw;
  std::uint8_t aLaw;
};

// Values from the G.711 tables: zero, the smallest steps, the segment edges
// and full scale in both directions.
const KnownCode kKnownCodes[] = {
    {0, 0xFF, 0xD5},      {-1, 0x7F, 0x55},    {8, 0xFE, 0xD5},      {-8, 0x7E, 0x55},
    {16, 0xFD, 0xD4},     {1000, 0xCE, 0xFA},  {-1000, 0x4E, 0x7A},  {32767, 0x80, 0xAA},
    {-32768, 0x00, 0x2A}, {32124, 0x80, 0xAA}, {-32124, 0x00, 0x2A}, {4096, 0xAF, 0x85},
};

TEST(MediaG711, EncodesKnownValues) {
  for (const KnownCode& c : kKnownCodes) {
    SCOPED_TRACE(c.sample);
    EXPECT_EQ(G711::linearToMuLaw(c.sample), c.muLaw);
    EXPECT_EQ(G711::linearToALaw(c.sample), c.aLaw);
  }
}

TEST(MediaG711, DecodesKnownValues) {
  struct Decoded {
    std::uint8_t code;
    std::int16_t sample;
  };
  const Decoded muLaw[] = {{0xFF, 0},  {0x7F, 0},     {0xFE, 8},
                           {0x7E, -8}, {0x80, 32124}, {0x00, -32124}};
  const Decoded aLaw[] = {{0xD5, 8}, {0x55, -8}, {0xD4, 24}, {0xAA, 32256}, {0x2A, -32256}};
  for (const Decoded& d : muLaw) EXPECT_EQ(G711::muLawToLinear(d.code), d.sample) << int(d.code);
  for (const Decoded& d : aLaw) EXPECT_EQ(G711::aLawToLinear(d.code), d.sample) << int(d.code);
}

// spandsp carries its own G.711 implementation: every sample and every code
// must agree with it.
TEST(MediaG711, AgreesWithAnIndependentImplementationEverywhere) {
  for (int sample = -32768; sample <= 32767; ++sample) {
    const auto s = static_cast<std::int16_t>(sample);
    ASSERT_EQ(G711::linearToMuLaw(s), linear_to_ulaw(s)) << sample;
    ASSERT_EQ(G711::linearToALaw(s), linear_to_alaw(s)) << sample;
  }
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(G711::muLawToLinear(c), ulaw_to_linear(c)) << code;
    EXPECT_EQ(G711::aLawToLinear(c), alaw_to_linear(c)) << code;
  }
}

TEST(MediaG711, DecodedCodesEncodeBackToThemselves) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    // mu-law has two codes for zero (0x7F and 0xFF); both decode to 0.
    if (c != 0x7F) {
      EXPECT_EQ(G711::linearToMuLaw(G711::muLawToLinear(c)), c) << code;
    }
    EXPECT_EQ(G711::linearToALaw(G711::aLawToLinear(c)), c) << code;
  }
}

// The recording converts A-law by value: each code lands on a mu-law level at
// least as near as the transcoding table of the independent implementation.
TEST(MediaG711, ConvertsALawToTheNearestMuLaw) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const int value = G711::aLawToLinear(c);
    const int ours = std::abs(G711::muLawToLinear(G711::aLawToMuLaw(c)) - value);
    const int table = std::abs(ulaw_to_linear(alaw_to_ulaw(c)) - value);
    EXPECT_LE(ours, table) << code;
  }
  EXPECT_EQ(G711::muLawToLinear(G711::aLawToMuLaw(G711::kALawSilence)), 8);
  EXPECT_EQ(G711::aLawToMuLaw(0xAA), 0x80);
}

}  // namespace
