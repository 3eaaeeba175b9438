/*
 * Carries one call's RTP on its socket: a media clock calls tick() to send G.711 frames from the
 * playout and receive() to read what arrived, while the owner's thread starts, stops and feeds it.
 * Both threads work under mutex_. Results (playout items, digits, rejections, refusals, recorded
 * audio) gather in events_ and recorded_; notifyLocked announces them once until takePending()
 * collects them. Before start(), packets from the expected peer's host are held, up to
 * kMaxHeldPackets, and start() replays them through the same checks. ICMP refusals from the peer
 * are read from the socket's error queue and counted towards a peerGone event.
 */
#include "MediaStream.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <array>
#include <cerrno>
#include <cstring>

#include "G711.h"
#include "RtpPacket.h"

namespace telephony {

namespace {

constexpr std::uint8_t kPcmu = 0;
constexpr std::uint8_t kPcma = 8;
// Bounds the datagrams and error-queue entries one receive() drains; whatever is left stays in the
// socket for the next wake.
constexpr int kMaxDatagramsPerWake = 64;
// Datagrams longer than this are still seen at their full length through MSG_TRUNC and rejected.
constexpr std::size_t kMaxDatagram = 2048;
constexpr std::size_t kMaxAudioPayload = kMaxDatagram;
constexpr auto kRejectReportInterval = std::chrono::seconds(1);
// About a second of 20 ms packets: far more than comes between an answer and
// its ACK, and a bound on what a peer can make us keep before the start.
constexpr std::size_t kMaxHeldPackets = 50;

}  // namespace

MediaStream::MediaStream(int socketFd, int family, quint16 localPort)
    : socketFd_(socketFd), family_(family), localPort_(localPort) {
  // Each stream starts its sequence, timestamp and SSRC at random values.
  auto* random = QRandomGenerator::global();
  sequence_ = static_cast<std::uint16_t>(random->generate());
  timestamp_ = random->generate();
  ssrc_ = random->generate();
}

MediaStream::~MediaStream() { ::close(socketFd_); }

void MediaStream::setNotify(std::function<void()> notify) {
  std::lock_guard lock(mutex_);
  notify_ = std::move(notify);
  notified_ = false;
  // Events gathered while no callback was set are announced as soon as one is; an empty callback
  // announces nothing, since notifyLocked checks notify_.
  if (!events_.empty() || !recorded_.isEmpty()) notifyLocked();
}

// Once our answer is out the peer may send at any moment, possibly before the
// owner has seen the ACK and called start(): its packets are kept until then.
void MediaStream::expect(const SocketAddress& peer) {
  std::lock_guard lock(mutex_);
  // Ignored once started or stopped: start() sets the peer itself.
  if (running_ || stopped_) return;
  peer_ = peer;
}

void MediaStream::start(const SocketAddress& peer, std::uint8_t codecPayloadType,
                        int telephoneEventPt) {
  std::lock_guard lock(mutex_);
  peer_ = peer;
  codecPayloadType_ = codecPayloadType;
  // A payload type outside 0-127, negative ones included, means no telephone events; digits then
  // come from the tone detector, created once and kept across restarts, and dropped as soon as
  // events are negotiated.
  telephoneEventPt_ = (telephoneEventPt >= 0 && telephoneEventPt <= 127) ? telephoneEventPt : -1;
  if (telephoneEventPt_ < 0 && !toneDetector_)
    toneDetector_ = std::make_unique<ToneDigitDetector>();
  if (telephoneEventPt_ >= 0) toneDetector_.reset();
  // Only a fresh start raises the marker and clears the backlog; a restart while running keeps the
  // numbering and the frames owed.
  if (!running_) {
    marker_ = true;
    backlog_.clear();
  }
  refusals_.reset();
  running_ = true;
  stopped_ = false;
  // Replayed after running_ is set, so held packets go on to parsing instead of being held again.
  takeHeldLocked();
}

void MediaStream::setSending(bool on) {
  std::lock_guard lock(mutex_);
  sending_ = on;
}

void MediaStream::stop() {
  std::lock_guard lock(mutex_);
  // Held packets are dropped on every stop, even one that comes before start().
  held_.clear();
  if (!running_) return;
  running_ = false;
  stopped_ = true;
  // The purge reports the item playing as unfinished into events_, which notifyLocked then
  // announces.
  playout_.purge(&events_);
  notifyLocked();
}

quint64 MediaStream::enqueue(QVector<qint16> samples) {
  std::lock_guard lock(mutex_);
  if (stopped_) {
    const quint64 id = playout_.takeId();
    pushLocked(MediaEvent::finished(id, false));
    return id;
  }
  return playout_.enqueue(std::move(samples));
}

void MediaStream::purge() {
  std::lock_guard lock(mutex_);
  playout_.purge(&events_);
  notifyLocked();
}

void MediaStream::startRecording() {
  std::lock_guard lock(mutex_);
  tap_.start();
}

void MediaStream::stopRecording() {
  std::lock_guard lock(mutex_);
  tap_.stop();
}

void MediaStream::takePending(std::vector<MediaEvent>* events, QByteArray* recorded) {
  std::lock_guard lock(mutex_);
  // The swap hands events_ over and leaves the caller's old contents in events_, which the clear
  // then drops.
  events->swap(events_);
  events_.clear();
  *recorded = std::move(recorded_);
  recorded_ = QByteArray();
  notified_ = false;
}

FrameBacklog::Step MediaStream::tick(int ticks) {
  std::lock_guard lock(mutex_);
  if (!running_) return {};
  // The backlog turns the beats due into frames to send and frames to give up; each one given up
  // moves the timestamp on by kFrameSamples, so two skipped frames leave a gap of 2 ×
  // kFrameSamples.
  const FrameBacklog::Step step = backlog_.onTicks(ticks);
  // Frames given up keep nothing of the playout: the prompt goes on where it
  // was, after a gap the peer sees in the timestamps.
  timestamp_ += static_cast<std::uint32_t>(step.skipped) * kFrameSamples;
  for (int i = 0; i < step.send; ++i) sendFrameLocked();
  // The tap takes one step per beat, whether or not frames were sent, so the recording keeps to
  // the clock.
  for (int i = 0; i < ticks; ++i) tap_.onTick(&recorded_);
  notifyLocked();
  return step;
}

void MediaStream::sendFrameLocked() {
  std::array<qint16, kFrameSamples> samples;
  playout_.fill(samples.data(), kFrameSamples, &events_);
  std::array<std::uint8_t, kFrameSamples> payload;
  for (int i = 0; i < kFrameSamples; ++i) {
    // Any payload type other than PCMA is encoded as mu-law.
    payload[i] = codecPayloadType_ == kPcma ? G711::linearToALaw(samples[i])
                                            : G711::linearToMuLaw(samples[i]);
  }
  RtpPacket packet;
  packet.marker = marker_;
  packet.payloadType = codecPayloadType_;
  packet.sequence = sequence_++;
  packet.timestamp = timestamp_;
  packet.ssrc = ssrc_;
  packet.payload = payload.data();
  packet.payloadSize = payload.size();
  // The numbering advances for every frame built, sent or not, so while sending is off the
  // timestamps keep pace with the clock.
  timestamp_ += kFrameSamples;
  marker_ = false;

  std::array<std::uint8_t, RtpPacket::kFixedHeaderSize + kFrameSamples> datagram;
  const std::size_t size = packet.build(datagram.data(), datagram.size());
  // A build size of 0 sends nothing; the frame still counts as sent for the numbering.
  if (size > 0 && peer_.isValid() && sending_) {
    // A full socket buffer loses this frame; the clock does not wait.
    ::sendto(socketFd_, datagram.data(), size, MSG_DONTWAIT, peer_.data(), peer_.size());
  }
}

void MediaStream::receive() {
  std::array<std::uint8_t, kMaxDatagram> buffer;
  std::lock_guard lock(mutex_);
  // The error queue is read first, since the header says a socket with ICMP errors left in it
  // stays in error.
  takeRefusalsLocked();
  for (int i = 0; i < kMaxDatagramsPerWake; ++i) {
    sockaddr_storage from{};
    socklen_t fromSize = sizeof(from);
    // MSG_TRUNC makes recvfrom return the datagram's whole length even when the buffer was
    // smaller, which the size check below relies on.
    const ssize_t received =
        ::recvfrom(socketFd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                   reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (received < 0) {
      // A pending socket error (a refusal) is reported once and cleared;
      // the datagrams behind it are still there.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
      // Any other error, such as a queued refusal, goes on to the next try, still within the
      // loop's bound.
      continue;
    }
    if (static_cast<std::size_t>(received) > buffer.size()) {
      rejectLocked(QStringLiteral("packet of %1 bytes is too large").arg(received));
      continue;
    }
    handleDatagramLocked(buffer.data(), static_cast<std::size_t>(received), from);
  }
  notifyLocked();
}

// The socket asks the kernel for the ICMP errors its packets met; they wait
// in its error queue, which must be read empty or the socket stays in error.
void MediaStream::takeRefusalsLocked() {
  for (int i = 0; i < kMaxDatagramsPerWake; ++i) {
    sockaddr_storage target{};
    std::array<std::uint8_t, RtpPacket::kFixedHeaderSize> head;
    // Room for the ancillary headers that carry the extended error; head takes only the start of
    // the packet that was refused.
    alignas(cmsghdr) std::array<char, 512> control;
    iovec io{head.data(), head.size()};
    msghdr message{};
    message.msg_name = &target;
    message.msg_namelen = sizeof(target);
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    // An empty error queue fails with EAGAIN and ends the loop.
    if (::recvmsg(socketFd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
      const bool isError = (header->cmsg_level == SOL_IP && header->cmsg_type == IP_RECVERR) ||
                           (header->cmsg_level == SOL_IPV6 && header->cmsg_type == IPV6_RECVERR);
      if (!isError) continue;
      sock_extended_err error{};
      std::memcpy(&error, CMSG_DATA(header), sizeof(error));
      // Only errors that came from ICMP count as refusals; ee_errno holds the error code that goes
      // into the report.
      if (error.ee_origin == SO_EE_ORIGIN_ICMP || error.ee_origin == SO_EE_ORIGIN_ICMP6)
        onRefusedLocked(static_cast<int>(error.ee_errno), target);
    }
  }
}

void MediaStream::onRefusedLocked(int error, const sockaddr_storage& target) {
  // Refusals count only while running and only when they name the peer's host; onRefused returns
  // true only when a report is due.
  if (!running_ || !peer_.isValid() || !peer_.sameHost(target)) return;
  if (!refusals_.onRefused(std::chrono::steady_clock::now())) return;
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(PeerRefusalWatch::kGoneAfter).count();
  pushLocked(MediaEvent::peerGone(QStringLiteral("the far end is gone: %1 refused its audio for "
                                                 "%2 seconds (%3)")
                                      .arg(peer_.toString())
                                      .arg(seconds)
                                      .arg(QString::fromLocal8Bit(std::strerror(error)))));
}

void MediaStream::handleDatagramLocked(const std::uint8_t* data, std::size_t size,
                                       const sockaddr_storage& from) {
  // The checks run in order: no peer yet, a foreign host, not yet started, then the RTP parse and
  // the payload type.
  if (!peer_.isValid()) {
    rejectLocked(QStringLiteral("packet before the media started"));
    return;
  }
  if (!peer_.sameHost(from)) {
    // Formatting the address only when reported keeps a flood cheap.
    if (rejectReportDueLocked()) {
      reportRejectLocked(QStringLiteral("packet from foreign address %1")
                             .arg(SocketAddress::hostOf(from).toString()));
    }
    return;
  }
  if (!running_) {
    // Before start() packets from the peer's host are held; after stop() they are dropped without
    // a report.
    if (!stopped_) holdLocked(data, size, from);
    return;
  }
  RtpPacket packet;
  if (const char* reason = RtpPacket::parse(data, size, &packet)) {
    rejectLocked(QStringLiteral("malformed RTP packet: %1").arg(QLatin1String(reason)));
    return;
  }
  refusals_.onPeerPacket();
  // With no telephone events telephoneEventPt_ is -1, which no 8-bit payload type can match.
  if (packet.payloadType == telephoneEventPt_) {
    bool malformed = false;
    const char key = eventDetector_.onPacket(packet.marker, packet.timestamp, packet.payload,
                                             packet.payloadSize, &malformed);
    if (malformed) rejectLocked(QStringLiteral("telephone event shorter than 4 bytes"));
    if (key != 0) pushLocked(MediaEvent::key(key));
    return;
  }
  if (packet.payloadType == kPcmu || packet.payloadType == kPcma) {
    handleAudioLocked(packet.payloadType, packet.payload, packet.payloadSize);
    return;
  }
  rejectLocked(QStringLiteral("unexpected payload type %1").arg(packet.payloadType));
}

void MediaStream::holdLocked(const std::uint8_t* data, std::size_t size,
                             const sockaddr_storage& from) {
  // Past the bound, further early packets are refused with the same reason as packets before any
  // peer was known.
  if (held_.size() >= kMaxHeldPackets) {
    rejectLocked(QStringLiteral("packet before the media started"));
    return;
  }
  held_.push_back(
      {QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), from});
}

// Taken as if they came now, so that they meet the same checks (the peer's
// address may have changed with the start).
void MediaStream::takeHeldLocked() {
  std::vector<HeldPacket> held;
  held.swap(held_);
  for (const HeldPacket& packet : held) {
    handleDatagramLocked(reinterpret_cast<const std::uint8_t*>(packet.data.constData()),
                         static_cast<std::size_t>(packet.data.size()), packet.from);
  }
}

void MediaStream::handleAudioLocked(std::uint8_t payloadType, const std::uint8_t* payload,
                                    std::size_t size) {
  // Keeps the conversion buffers below in bounds.
  size = std::min(size, kMaxAudioPayload);
  if (tap_.isRunning()) {
    // The tap records mu-law only, so an A-law payload is converted byte by byte first.
    if (payloadType == kPcma) {
      std::array<std::uint8_t, kMaxAudioPayload> muLaw{};
      for (std::size_t i = 0; i < size; ++i) muLaw[i] = G711::aLawToMuLaw(payload[i]);
      tap_.onAudio(muLaw.data(), size);
    } else {
      tap_.onAudio(payload, size);
    }
  }
  if (toneDetector_) {
    std::array<std::int16_t, kMaxAudioPayload> linear{};
    for (std::size_t i = 0; i < size; ++i) {
      linear[i] =
          payloadType == kPcma ? G711::aLawToLinear(payload[i]) : G711::muLawToLinear(payload[i]);
    }
    for (const char key : toneDetector_->feed(linear.data(), size)) {
      pushLocked(MediaEvent::key(key));
    }
  }
}

bool MediaStream::rejectReportDueLocked() {
  const auto now = std::chrono::steady_clock::now();
  // The first reject, or the first after a quiet second, is reported at once; later ones are only
  // counted, so 30 rejects within the second after a report make the next one end with "(30 more
  // rejected before)".
  if (reportedReject_ && now - lastRejectReport_ < kRejectReportInterval) {
    ++rejectsSinceReport_;
    return false;
  }
  reportedReject_ = true;
  lastRejectReport_ = now;
  return true;
}

void MediaStream::rejectLocked(const QString& reason) {
  if (rejectReportDueLocked()) reportRejectLocked(reason);
}

void MediaStream::reportRejectLocked(const QString& reason) {
  QString text = reason;
  if (rejectsSinceReport_ > 0) {
    text += QStringLiteral(" (%1 more rejected before)").arg(rejectsSinceReport_);
  }
  rejectsSinceReport_ = 0;
  pushLocked(MediaEvent::rejected(text));
}

void MediaStream::pushLocked(MediaEvent event) {
  events_.push_back(std::move(event));
  notifyLocked();
}

void MediaStream::notifyLocked() {
  // At most one announcement until takePending() clears notified_, however many events arrive in
  // between.
  if (notified_ || !notify_ || (events_.empty() && recorded_.isEmpty())) return;
  notified_ = true;
  notify_();
}

}  // namespace telephony
