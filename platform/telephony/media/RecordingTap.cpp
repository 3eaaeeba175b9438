/*
 * Buffers received mu-law bytes up to a cap and hands on exactly one frame per tick, padded with
 * silence; start() and stop() both empty the buffer.
 */
#include "RecordingTap.h"

#include <algorithm>

#include "G711.h"

namespace telephony {

void RecordingTap::start() {
  running_ = true;
  buffered_.clear();
}

void RecordingTap::stop() {
  running_ = false;
  buffered_.clear();
}

void RecordingTap::onAudio(const std::uint8_t* muLaw, std::size_t size) {
  if (!running_ || muLaw == nullptr || size == 0) return;
  // A chunk as large as the cap keeps only its newest bytes and displaces everything buffered.
  if (size >= static_cast<std::size_t>(kMaxBuffered)) {
    muLaw += size - kMaxBuffered;
    size = kMaxBuffered;
  }
  // Drops the oldest bytes to stay within kMaxBuffered: 3100 waiting plus 160 new removes 60.
  const qsizetype overflow = buffered_.size() + static_cast<qsizetype>(size) - kMaxBuffered;
  if (overflow > 0) buffered_.remove(0, overflow);
  buffered_.append(reinterpret_cast<const char*>(muLaw), static_cast<qsizetype>(size));
}

void RecordingTap::onTick(QByteArray* out) {
  if (!running_) return;
  const qsizetype taken = std::min<qsizetype>(buffered_.size(), kFrameBytes);
  out->append(buffered_.constData(), taken);
  out->append(kFrameBytes - taken, static_cast<char>(G711::kMuLawSilence));
  buffered_.remove(0, taken);
}

}  // namespace telephony
