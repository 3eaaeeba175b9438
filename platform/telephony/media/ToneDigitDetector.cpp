/*
 * Wraps a spandsp DTMF receiver that calls onDigits with this object as context: feed clears
 * found_, runs the samples through dtmf_rx, and returns the keys that the callback appended
 * meanwhile.
 */
#include "ToneDigitDetector.h"

#include <spandsp.h>

#include <algorithm>

namespace telephony {

ToneDigitDetector::ToneDigitDetector() {
  state_ = dtmf_rx_init(nullptr, &ToneDigitDetector::onDigits, this);
}

ToneDigitDetector::~ToneDigitDetector() {
  if (state_ != nullptr) dtmf_rx_free(state_);
}

void ToneDigitDetector::onDigits(void* self, const char* digits, int count) {
  auto* detector = static_cast<ToneDigitDetector*>(self);
  if (digits != nullptr && count > 0) detector->found_.append(digits, count);
}

std::string ToneDigitDetector::feed(const std::int16_t* samples, std::size_t count) {
  found_.clear();
  if (state_ == nullptr || samples == nullptr) return {};
  constexpr std::size_t kChunk = 4096;
  while (count > 0) {
    // Chunks of at most 4096 samples keep the count cast to int in range, whatever size_t count
    // comes in.
    const std::size_t n = std::min(count, kChunk);
    dtmf_rx(state_, samples, static_cast<int>(n));
    samples += n;
    count -= n;
  }
  return found_;
}

}  // namespace telephony
