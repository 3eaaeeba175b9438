#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace telephony {

// The caller's audio on the send clock: each tick hands on one frame of the
// mu-law bytes received since, silence (0xFF) where they are missing. At
// most kMaxBuffered bytes wait; a peer sending faster than the clock loses
// its oldest bytes instead of growing the buffer.
class RecordingTap {
 public:
  static constexpr int kFrameBytes = 160;
  static constexpr int kMaxBuffered = 20 * kFrameBytes;

  void start();
  void stop();
  bool isRunning() const { return running_; }

  // Received mu-law audio; ignored while not running.
  void onAudio(const std::uint8_t* muLaw, std::size_t size);

  // Appends one frame to out (nothing while not running).
  void onTick(QByteArray* out);

 private:
  bool running_ = false;
  QByteArray buffered_;
};

}  // namespace telephony
