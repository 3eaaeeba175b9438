/*
 * Listens on one loopback UDP port per call for the server's RTP and records, for each packet, its
 * kernel arrival time, its RTP sequence number and timestamp, and whether its payload is the next
 * prompt. A single reader thread waits on epoll for these ports. The first packet of each new
 * server stream queues that call's timed RFC 4733 key trains in a priority queue ordered by due
 * time, and the same thread sends them. The reader thread writes the per-socket vectors that the
 * figure methods read, so call those methods only after stop().
 */
#include "PromptReceivers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Converts between frames, samples and microseconds: 160 samples of 125 µs make one 20 ms frame.
constexpr qint64 kFrameUs = 20000;  // one 20 ms frame
constexpr qint64 kSampleUs = 125;   // one sample at 8 kHz
constexpr std::uint32_t kFrameSamples = 160;
// The caller's keys, timed from the first packet of the server's stream as
// sipp's scenario timed them from its ACK: the menu key, then the four
// digits of the account number.
struct Key {
  // Milliseconds after the stream's first packet at which the key's first event packet is due.
  int afterMs;
  int event;  // RFC 4733 event code: the digit itself
};
// For example, the menu key goes out 1.5 s into the stream, and the last account digit goes out
// 3.45 s into it.
constexpr Key kKeys[] = {{1500, 1}, {2700, 1}, {2950, 2}, {3200, 3}, {3450, 4}};
// Index in kKeys, not an event code. Only this key's send times are kept for keyToPromptMs.
constexpr int kMenuKey = 0;
// A key's train: an event packet every 20 ms for 140 ms, then its end sent
// three times, as a phone does.
constexpr int kKeyUpdates = 8;
// Eight packets at 0, 20, …, 140 ms, the eighth carrying the end, plus two repeats of that end.
// That is 10 packets per key and 50 per stream.
constexpr int kKeyPackets = kKeyUpdates + 2;
constexpr int kEventPayloadType = 101;  // as the scenario's offer names it
constexpr int kEventVolume = 10;

// A 1 kHz tone crosses zero 40 times in a frame, the menu's 400 Hz tone 16
// times; a frame that only starts the high tone still counts as it.
constexpr int kHighToneCrossings = 28;

// System clock rather than a steady one, so times compare with SO_TIMESTAMPNS stamps and with
// sipp's logged times.
qint64 wallClockUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// G.711 mu-law expansion: invert the code, rebuild the magnitude from the 4-bit mantissa and 3-bit
// segment with the 0x84 bias, then apply the sign bit.
int muLawToLinear(unsigned char code) {
  code = ~code;
  const int magnitude = ((((code & 0x0f) << 3) + 0x84) << ((code & 0x70) >> 4)) - 0x84;
  return (code & 0x80) ? -magnitude : magnitude;
}

// Both mu-law zero codes count as silence, so a frame of either sign's zero is silent. An empty
// payload is silent.
bool isSilent(const unsigned char* payload, ssize_t size) {
  for (ssize_t i = 0; i < size; ++i)
    if (payload[i] != 0xff && payload[i] != 0x7f) return false;
  return true;
}

int zeroCrossings(const unsigned char* payload, ssize_t size) {
  int crossings = 0, previous = 0;
  for (ssize_t i = 0; i < size; ++i) {
    const int sample = muLawToLinear(payload[i]);
    // Zero samples are skipped without resetting `previous`, so a sign change across a run of
    // zeros still counts once.
    if (sample == 0) continue;
    if (previous != 0 && (sample > 0) != (previous > 0)) ++crossings;
    previous = sample;
  }
  return crossings;
}

// Wall-clock microseconds from two of sipp's variables ("1797246993.000000").
qint64 sippTimeUs(const QByteArray& seconds, const QByteArray& micros) {
  // The seconds are truncated to whole seconds, and the microseconds are added separately.
  return qint64(seconds.toDouble()) * 1000000 + qint64(micros.toDouble());
}

// The words of every line of the logs that has `tag` and `words` words after it.
QList<QList<QByteArray>> taggedLines(const QStringList& logs, const char* tag, int words) {
  QList<QList<QByteArray>> found;
  for (const QString& path : logs) {
    QFile log(path);
    // A log that cannot be opened contributes no lines and is not an error.
    if (!log.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : log.readAll().split('\n')) {
      const QList<QByteArray> parts = line.trimmed().split(' ');
      const qsizetype at = parts.indexOf(tag);
      // Only the first occurrence of the tag on a line counts. A line with too few words after it
      // is ignored.
      if (at >= 0 && parts.size() >= at + 1 + words) found << parts.mid(at + 1, words);
    }
  }
  return found;
}

}  // namespace

PromptReceivers::PromptReceivers(quint16 firstPort, int count, NextPrompt nextPrompt)
    : firstPort_(firstPort), nextPrompt_(nextPrompt) {
  // Each socket is registered with its index as epoll data, so a ready event maps straight back to
  // packets_, dropped_ and callers_.
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  const int on = 1;
  for (int i = 0; i < count; ++i) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // SO_TIMESTAMPNS delivers each packet's arrival time as a control message, and SO_RXQ_OVFL
    // delivers the socket's cumulative drop counter.
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(firstPort + i));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A port that fails to bind is counted but its socket is still kept, so indices keep matching
    // ports.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ++bindFailures_;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = std::uint64_t(i);
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    sockets_.push_back(fd);
  }
  packets_.resize(sockets_.size());
  dropped_.resize(sockets_.size());
  callers_.resize(sockets_.size());
  std::mt19937 random(std::random_device{}());
  // Each caller gets its own random SSRC for the events it sends.
  for (Caller& caller : callers_) caller.ssrc = random();
  // The thread starts last, after every per-socket vector is sized, because run() indexes them
  // straight away.
  reader_ = std::thread([this] { run(); });
}

PromptReceivers::~PromptReceivers() {
  // The reader thread is joined before the descriptors it polls are closed.
  stop();
  for (int fd : sockets_) close(fd);
  close(epoll_);
}

void PromptReceivers::stop() {
  running_ = false;
  if (reader_.joinable()) reader_.join();
}

void PromptReceivers::run() {
  std::vector<epoll_event> ready(512);
  while (running_) {
    // The timeout wakes the loop in time for the next key packet, and at least every 100 ms so
    // that stop() is noticed.
    const int count = epoll_wait(epoll_, ready.data(), int(ready.size()), msUntilNextKeyPacket());
    for (int i = 0; i < count; ++i) readSocket(size_t(ready[i].data.u64));
    sendDueKeyPackets();
  }
}

int PromptReceivers::msUntilNextKeyPacket() const {
  if (keyPackets_.empty()) return 100;
  const qint64 waitUs = keyPackets_.top().dueUs - wallClockUs();
  // Rounds up so the wait never ends before the packet is due. For example, 1,500 µs gives 2 ms,
  // and a negative wait gives 0.
  return int(std::clamp<qint64>((waitUs + 999) / 1000, 0, 100));
}

// A packet of a stream not seen before on this port starts the call's keys.
void PromptReceivers::onServerPacket(size_t index, const sockaddr_in& from, std::uint32_t ssrc,
                                     qint64 arrivalUs) {
  Caller& caller = callers_[index];
  // Further packets of the stream already being answered change nothing. A new SSRC, as on the
  // port's next call, restarts the keys from its arrival.
  if (caller.streaming && caller.serverSsrc == ssrc) return;
  caller.streaming = true;
  caller.serverSsrc = ssrc;
  caller.server = from;
  caller.streamStartUs = arrivalUs;
  for (int key = 0; key < int(std::size(kKeys)); ++key)
    for (int packet = 0; packet < kKeyPackets; ++packet) {
      // Packets 7, 8 and 9 share the +140 ms slot. For example, key 0's train goes out at 1500,
      // 1520, …, 1640 ms, and three packets go out at 1640 ms.
      const int offsetMs = kKeys[key].afterMs + 20 * std::min(packet, kKeyUpdates - 1);
      keyPackets_.push({arrivalUs + offsetMs * 1000LL, index, key, packet, arrivalUs});
    }
}

void PromptReceivers::sendDueKeyPackets() {
  const qint64 nowUs = wallClockUs();
  while (!keyPackets_.empty() && keyPackets_.top().dueUs <= nowUs) {
    const KeyPacket due = keyPackets_.top();
    keyPackets_.pop();
    // Packets queued for an earlier stream on this port are discarded, because a newer stream has
    // replaced its streamStartUs.
    if (due.streamStartUs == callers_[due.socket].streamStartUs) sendKeyPacket(due);
  }
}

void PromptReceivers::sendKeyPacket(const KeyPacket& due) {
  Caller& caller = callers_[due.socket];
  const bool first = due.packet == 0;
  const bool end = due.packet >= kKeyUpdates - 1;
  const std::uint32_t timestamp =
      std::uint32_t((kKeys[due.key].afterMs * 1000LL) / kSampleUs);
  // Duration grows by one frame per update: 0 on the first packet and 1,120 samples on the end and
  // its repeats.
  const std::uint16_t duration = std::uint16_t(kFrameSamples * std::min(due.packet, kKeyUpdates - 1));
  // The end's repeats carry the sequence number of its first sending.
  const std::uint16_t sequence =
      due.packet < kKeyUpdates ? caller.sequence++ : std::uint16_t(caller.sequence - 1);
  // 0x80 is RTP version 2 with no padding, extension or CSRCs. The marker bit is set only on a
  // key's first packet.
  unsigned char packet[16] = {0x80, std::uint8_t((first ? 0x80 : 0) | kEventPayloadType)};
  packet[2] = std::uint8_t(sequence >> 8);
  packet[3] = std::uint8_t(sequence);
  for (int i = 0; i < 4; ++i) {
    packet[4 + i] = std::uint8_t(timestamp >> (24 - 8 * i));
    packet[8 + i] = std::uint8_t(caller.ssrc >> (24 - 8 * i));
  }
  packet[12] = std::uint8_t(kKeys[due.key].event);
  // The end bit is set on packet 7 and on both repeats.
  packet[13] = std::uint8_t((end ? 0x80 : 0) | kEventVolume);
  packet[14] = std::uint8_t(duration >> 8);
  packet[15] = std::uint8_t(duration);
  // The menu key's send time is recorded once per call, at its first packet, and keyToPromptMs
  // measures from it.
  if (due.key == kMenuKey && first) caller.menuKeysSentUs.push_back(wallClockUs());
  sendto(sockets_[due.socket], packet, sizeof packet, 0,
         reinterpret_cast<const sockaddr*>(&caller.server), sizeof caller.server);
}

void PromptReceivers::readSocket(size_t index) {
  unsigned char packet[2048];
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) + CMSG_SPACE(sizeof(std::uint32_t))];
  // Reads until recvmsg fails, which on this non-blocking socket drains everything queued, so one
  // epoll wake empties the socket.
  for (;;) {
    iovec io{packet, sizeof packet};
    sockaddr_in from{};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = recvmsg(sockets_[index], &message, 0);
    if (size < 0) return;
    qint64 arrivalUs = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET) continue;
      if (c->cmsg_type == SCM_TIMESTAMPNS) {
        timespec at;
        std::memcpy(&at, CMSG_DATA(c), sizeof at);
        arrivalUs = qint64(at.tv_sec) * 1000000 + at.tv_nsec / 1000;
      } else if (c->cmsg_type == SO_RXQ_OVFL) {
        // The kernel counter is cumulative, so it is overwritten rather than added.
        std::memcpy(&dropped_[index], CMSG_DATA(c), sizeof(std::uint32_t));
      }
    }
    // Falls back to the wall clock when no kernel stamp came with the packet.
    if (arrivalUs == 0) arrivalUs = wallClockUs();
    const int csrcCount = size >= 12 ? (packet[0] & 0x0f) : 0;
    const ssize_t header = 12 + 4 * csrcCount;
    // Datagrams shorter than the header, or with no payload after it, are neither recorded nor
    // allowed to start keys.
    if (size <= header) continue;
    Packet p;
    p.arrivalUs = arrivalUs;
    p.sequence = std::uint16_t((packet[2] << 8) | packet[3]);
    p.timestamp = (std::uint32_t(packet[4]) << 24) | (std::uint32_t(packet[5]) << 16) |
                  (std::uint32_t(packet[6]) << 8) | packet[7];
    p.nextPrompt = isNextPrompt(packet + header, size - header);
    packets_[index].push_back(p);
    const std::uint32_t ssrc = (std::uint32_t(packet[8]) << 24) | (std::uint32_t(packet[9]) << 16) |
                               (std::uint32_t(packet[10]) << 8) | packet[11];
    onServerPacket(index, from, ssrc, arrivalUs);
  }
}

bool PromptReceivers::isNextPrompt(const unsigned char* payload, ssize_t size) const {
  if (nextPrompt_ == NextPrompt::AnySound) return !isSilent(payload, size);
  return zeroCrossings(payload, size) >= kHighToneCrossings;
}

void PromptReceivers::addStream(const std::vector<Packet>& packets, StreamFigures* figures) {
  if (packets.empty()) return;
  ++figures->streams;
  const Packet& first = packets.front();
  figures->received += qint64(packets.size());
  // Counts frames from the first timestamp to the last, inclusive. For example, timestamps 0 and
  // 1,600 give 1,600 / 160 + 1 = 11 frames due.
  figures->due += std::int32_t(packets.back().timestamp - first.timestamp) / kFrameSamples + 1;
  for (size_t i = 0; i < packets.size(); ++i) {
    const Packet& p = packets[i];
    // When the stream's clock says this frame was due: its first packet's
    // arrival plus the time its RTP timestamp is ahead of that packet's.
    const qint64 dueUs =
        first.arrivalUs + qint64(std::int32_t(p.timestamp - first.timestamp)) * kSampleUs;
    // For example, a packet 320 samples ahead of the first is due 40 ms after the first's arrival,
    // and it is late only if it arrives after 60 ms.
    if (p.arrivalUs - dueUs > kFrameUs) ++figures->late;
    if (i == 0) continue;
    figures->gapsMs << (p.arrivalUs - packets[i - 1].arrivalUs) / 1000.0;
    const std::uint16_t step = std::uint16_t(p.sequence - packets[i - 1].sequence);
    // The 16-bit step handles wraparound: 65535 followed by 1 gives a step of 2, so one packet is
    // lost. Duplicates (step 0) and packets that step backwards (0x8000 or more) are not counted.
    if (step > 1 && step < 0x8000) figures->lostOnWay += step - 1;
  }
}

PromptReceivers::StreamFigures PromptReceivers::streamFigures() const {
  StreamFigures figures;
  std::vector<std::pair<qint64, int>> changes;  // stream starts (+1) and ends (-1)
  for (size_t i = 0; i < packets_.size(); ++i) {
    addStream(packets_[i], &figures);
    figures.dropped += dropped_[i];
    if (packets_[i].empty()) continue;
    changes.emplace_back(packets_[i].front().arrivalUs, 1);
    changes.emplace_back(packets_[i].back().arrivalUs, -1);
  }
  // At equal times a pair with −1 sorts before one with +1, so a stream that starts in the same
  // microsecond another ends does not count as overlapping it.
  std::sort(changes.begin(), changes.end());
  int running = 0;
  for (const auto& change : changes)
    figures.peakStreams = std::max(figures.peakStreams, running += change.second);
  return figures;
}

QList<double> PromptReceivers::keyToPromptMs(const QSet<quint16>& skipped) const {
  QList<double> latencies;
  for (size_t index = 0; index < callers_.size(); ++index) {
    // Ports map to indices as in the constructor, firstPort_ + index.
    if (skipped.contains(quint16(firstPort_ + index))) continue;
    for (const qint64 keyUs : callers_[index].menuKeysSentUs) {
      // A prompt that the next key cut before its first frame went out never
      // came: it counts as later than any that did, not as no call at all.
      double latency = std::numeric_limits<double>::infinity();
      for (const Packet& p : packets_[index]) {
        // Packets are in arrival order, so the first match is the earliest prompt frame after the
        // key.
        if (p.nextPrompt && p.arrivalUs > keyUs) {
          latency = (p.arrivalUs - keyUs) / 1000.0;
          break;
        }
      }
      latencies << latency;
    }
  }
  return latencies;
}

QList<double> PromptReceivers::answerMs(const QStringList& sippLogs) {
  QList<double> times;
  for (const QList<QByteArray>& words : taggedLines(sippLogs, "answer", 5))
    times << (sippTimeUs(words[3], words[4]) - sippTimeUs(words[1], words[2])) / 1000.0;
  return times;
}

double PromptReceivers::percentile(QList<double> values, double percent) {
  if (values.isEmpty()) return NAN;
  std::sort(values.begin(), values.end());
  // Uses the nearest rank. For example, with 10 values, 95% gives ceil(9.5) − 1 = index 9, and 0%
  // gives −1, which is clamped to 0.
  const qsizetype index = std::min<qsizetype>(
      values.size() - 1, qsizetype(std::ceil(percent / 100.0 * values.size())) - 1);
  return values[std::max<qsizetype>(index, 0)];
}
