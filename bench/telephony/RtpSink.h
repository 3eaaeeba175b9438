#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// Receives the IVR's RTP for every call on one socket, on a thread of its
// own, and keeps each stream's kernel arrival times against its sequence
// numbers, so the media clock's lateness can be measured from outside.
class RtpSink {
 public:
  struct Figures {
    std::int64_t streams = 0;
    std::int64_t packets = 0;
    double gapMedianMs = 0, gapP99Ms = 0, gapP999Ms = 0, gapWorstMs = 0;
    double latenessMedianMs = 0, latenessP99Ms = 0, latenessWorstMs = 0;
  };

  RtpSink();
  ~RtpSink();
  std::uint16_t port() const { return port_; }
  // Figures of everything received since the last call, then starts afresh.
  Figures takeFigures();

 private:
  struct Stream {
    bool started = false;
    std::uint16_t lastSequence = 0;
    std::int64_t extendedSequence = 0;
    std::int64_t lastArrival = 0;
    std::vector<std::int64_t> offsets;  // arrival minus place on the 20 ms schedule
    std::vector<std::int64_t> gaps;
  };
  void receive();

  int socket_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> running_{true};
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, Stream> streams_;  // by SSRC and source port
  std::thread thread_;
};
