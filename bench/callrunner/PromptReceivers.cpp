#include "PromptReceivers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr qint64 kFrameUs = 20000;  // one 20 ms frame
constexpr qint64 kSampleUs = 125;   // one sample at 8 kHz
constexpr std::uint32_t kFrameSamples = 160;
// A 1 kHz tone crosses zero 40 times in a frame, the menu's 400 Hz tone 16
// times; a frame that only starts the high tone still counts as it.
constexpr int kHighToneCrossings = 28;

qint64 wallClockUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int muLawToLinear(unsigned char code) {
  code = ~code;
  const int magnitude = ((((code & 0x0f) << 3) + 0x84) << ((code & 0x70) >> 4)) - 0x84;
  return (code & 0x80) ? -magnitude : magnitude;
}

bool isSilent(const unsigned char* payload, ssize_t size) {
  for (ssize_t i = 0; i < size; ++i)
    if (payload[i] != 0xff && payload[i] != 0x7f) return false;
  return true;
}

int zeroCrossings(const unsigned char* payload, ssize_t size) {
  int crossings = 0, previous = 0;
  for (ssize_t i = 0; i < size; ++i) {
    const int sample = muLawToLinear(payload[i]);
    if (sample == 0) continue;
    if (previous != 0 && (sample > 0) != (previous > 0)) ++crossings;
    previous = sample;
  }
  return crossings;
}

// Wall-clock microseconds from two of sipp's variables ("1797246993.000000").
qint64 sippTimeUs(const QByteArray& seconds, const QByteArray& micros) {
  return qint64(seconds.toDouble()) * 1000000 + qint64(micros.toDouble());
}

// The words of every line of the logs that has `tag` and `words` words after it.
QList<QList<QByteArray>> taggedLines(const QStringList& logs, const char* tag, int words) {
  QList<QList<QByteArray>> found;
  for (const QString& path : logs) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : log.readAll().split('\n')) {
      const QList<QByteArray> parts = line.trimmed().split(' ');
      const qsizetype at = parts.indexOf(tag);
      if (at >= 0 && parts.size() >= at + 1 + words) found << parts.mid(at + 1, words);
    }
  }
  return found;
}

}  // namespace

PromptReceivers::PromptReceivers(quint16 firstPort, int count, NextPrompt nextPrompt)
    : firstPort_(firstPort), nextPrompt_(nextPrompt) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  const int on = 1;
  for (int i = 0; i < count; ++i) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(firstPort + i));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ++bindFailures_;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = std::uint64_t(i);
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    sockets_.push_back(fd);
  }
  packets_.resize(sockets_.size());
  dropped_.resize(sockets_.size());
  reader_ = std::thread([this] { run(); });
}

PromptReceivers::~PromptReceivers() {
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
    const int count = epoll_wait(epoll_, ready.data(), int(ready.size()), 100);
    for (int i = 0; i < count; ++i) readSocket(size_t(ready[i].data.u64));
  }
}

void PromptReceivers::readSocket(size_t index) {
  unsigned char packet[2048];
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) + CMSG_SPACE(sizeof(std::uint32_t))];
  for (;;) {
    iovec io{packet, sizeof packet};
    msghdr message{};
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
        std::memcpy(&dropped_[index], CMSG_DATA(c), sizeof(std::uint32_t));
      }
    }
    if (arrivalUs == 0) arrivalUs = wallClockUs();
    const int csrcCount = size >= 12 ? (packet[0] & 0x0f) : 0;
    const ssize_t header = 12 + 4 * csrcCount;
    if (size <= header) continue;
    Packet p;
    p.arrivalUs = arrivalUs;
    p.sequence = std::uint16_t((packet[2] << 8) | packet[3]);
    p.timestamp = (std::uint32_t(packet[4]) << 24) | (std::uint32_t(packet[5]) << 16) |
                  (std::uint32_t(packet[6]) << 8) | packet[7];
    p.nextPrompt = isNextPrompt(packet + header, size - header);
    packets_[index].push_back(p);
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
  figures->due += std::int32_t(packets.back().timestamp - first.timestamp) / kFrameSamples + 1;
  for (size_t i = 0; i < packets.size(); ++i) {
    const Packet& p = packets[i];
    // When the stream's clock says this frame was due: its first packet's
    // arrival plus the time its RTP timestamp is ahead of that packet's.
    const qint64 dueUs =
        first.arrivalUs + qint64(std::int32_t(p.timestamp - first.timestamp)) * kSampleUs;
    if (p.arrivalUs - dueUs > kFrameUs) ++figures->late;
    if (i == 0) continue;
    figures->gapsMs << (p.arrivalUs - packets[i - 1].arrivalUs) / 1000.0;
    const std::uint16_t step = std::uint16_t(p.sequence - packets[i - 1].sequence);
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
  std::sort(changes.begin(), changes.end());
  int running = 0;
  for (const auto& change : changes)
    figures.peakStreams = std::max(figures.peakStreams, running += change.second);
  return figures;
}

QList<double> PromptReceivers::keyToPromptMs(const QStringList& sippLogs,
                                             const QSet<quint16>& skipped) const {
  QList<double> latencies;
  for (const QList<QByteArray>& words : taggedLines(sippLogs, "key", 3)) {
    const quint16 port = quint16(words[0].toUInt());
    const int index = int(port) - firstPort_;
    if (skipped.contains(port) || index < 0 || index >= int(packets_.size())) continue;
    const qint64 keyUs = sippTimeUs(words[1], words[2]);
    // A prompt that the next key cut before its first frame went out never
    // came: it counts as later than any that did, not as no call at all.
    double latency = std::numeric_limits<double>::infinity();
    for (const Packet& p : packets_[size_t(index)]) {
      if (p.nextPrompt && p.arrivalUs > keyUs) {
        latency = (p.arrivalUs - keyUs) / 1000.0;
        break;
      }
    }
    latencies << latency;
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
  const qsizetype index = std::min<qsizetype>(
      values.size() - 1, qsizetype(std::ceil(percent / 100.0 * values.size())) - 1);
  return values[std::max<qsizetype>(index, 0)];
}
