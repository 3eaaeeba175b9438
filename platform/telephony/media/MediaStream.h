#pragma once

#include <QByteArray>
#include <QVector>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "FrameBacklog.h"
#include "MediaEvent.h"
#include "PeerRefusalWatch.h"
#include "PlayoutQueue.h"
#include "RecordingTap.h"
#include "SocketAddress.h"
#include "TelephoneEventDetector.h"
#include "ToneDigitDetector.h"

namespace telephony {

// One session's state, shared between its owner thread (the control calls)
// and the media thread it is attached to (tick() and receive()); one mutex
// guards it all.
// Owns the UDP socket, which closes with the last reference.
class MediaStream {
 public:
  static constexpr int kFrameSamples = 160;  // 20 ms at 8 kHz

  MediaStream(int socketFd, int family, quint16 localPort);
  ~MediaStream();
  MediaStream(const MediaStream&) = delete;
  MediaStream& operator=(const MediaStream&) = delete;

  int socketFd() const { return socketFd_; }
  int family() const { return family_; }
  quint16 localPort() const { return localPort_; }

  // The owner's wake-up, called (under the lock) when events start waiting;
  // an empty function detaches the owner.
  void setNotify(std::function<void()> notify);

  // Owner thread. From expect() until start() the peer's packets are held
  // (a bounded number) and taken at start(); before expect() none is taken.
  void expect(const SocketAddress& peer);
  void start(const SocketAddress& peer, std::uint8_t codecPayloadType, int telephoneEventPt);
  // While off (a call on hold) the clock, the playout and the receiving go
  // on, but no packet is sent.
  void setSending(bool on);
  void stop();
  quint64 enqueue(QVector<qint16> samples);
  void purge();
  void startRecording();
  void stopRecording();
  void takePending(std::vector<MediaEvent>* events, QByteArray* recorded);

  // Media thread: ticks clock ticks are due (more than one when late).
  // Returns what was sent late and what was given up (see FrameBacklog).
  FrameBacklog::Step tick(int ticks);
  // Media thread: the socket is readable, or holds errors (the peer's
  // refusals, reported by ICMP).
  void receive();

 private:
  void sendFrameLocked();
  void takeRefusalsLocked();
  void onRefusedLocked(int error, const sockaddr_storage& target);
  void handleDatagramLocked(const std::uint8_t* data, std::size_t size,
                            const sockaddr_storage& from);
  void holdLocked(const std::uint8_t* data, std::size_t size, const sockaddr_storage& from);
  void takeHeldLocked();
  void handleAudioLocked(std::uint8_t payloadType, const std::uint8_t* payload, std::size_t size);
  // Rejections are reported at most once a second, with the count of the
  // ones left unreported since.
  bool rejectReportDueLocked();
  void reportRejectLocked(const QString& reason);
  void rejectLocked(const QString& reason);
  void pushLocked(MediaEvent event);
  void notifyLocked();

  const int socketFd_;
  const int family_;
  const quint16 localPort_;

  std::mutex mutex_;
  std::function<void()> notify_;
  bool notified_ = false;
  std::vector<MediaEvent> events_;
  QByteArray recorded_;

  bool running_ = false;
  bool stopped_ = false;
  bool sending_ = true;
  SocketAddress peer_;
  std::uint8_t codecPayloadType_ = 0;
  int telephoneEventPt_ = -1;

  // The peer's packets that came between our answer and the start.
  struct HeldPacket {
    QByteArray data;
    sockaddr_storage from;
  };
  std::vector<HeldPacket> held_;

  bool marker_ = true;
  std::uint16_t sequence_;
  std::uint32_t timestamp_;
  std::uint32_t ssrc_;
  FrameBacklog backlog_;

  PlayoutQueue playout_;
  RecordingTap tap_;
  TelephoneEventDetector eventDetector_;
  std::unique_ptr<ToneDigitDetector> toneDetector_;

  PeerRefusalWatch refusals_;

  bool reportedReject_ = false;
  std::chrono::steady_clock::time_point lastRejectReport_{};
  int rejectsSinceReport_ = 0;
};

}  // namespace telephony
