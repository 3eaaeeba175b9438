#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct dtmf_rx_state_s;

namespace telephony {

// Detects key tones in 8 kHz linear audio, for peers that send no
// telephone events.
class ToneDigitDetector {
 public:
  ToneDigitDetector();
  ~ToneDigitDetector();
  ToneDigitDetector(const ToneDigitDetector&) = delete;
  ToneDigitDetector& operator=(const ToneDigitDetector&) = delete;

  // Feeds the next samples; returns the keys whose tones were recognised in
  // them ('0'-'9', '*', '#', 'A'-'D'), each key press once.
  std::string feed(const std::int16_t* samples, std::size_t count);

 private:
  static void onDigits(void* self, const char* digits, int count);

  dtmf_rx_state_s* state_ = nullptr;
  std::string found_;
};

}  // namespace telephony
