#include "PromptReceivers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

qint64 wallClockUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool isSilent(const unsigned char* payload, ssize_t size) {
  for (ssize_t i = 0; i < size; ++i)
    if (payload[i] != 0xff && payload[i] != 0x7f) return false;
  return true;
}

}  // namespace

PromptReceivers::PromptReceivers(quint16 firstPort, int count) : firstPort_(firstPort) {
  for (int i = 0; i < count; ++i) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(firstPort + i));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    sockets_.push_back(fd);
  }
  arrivalsUs_.resize(sockets_.size());
  reader_ = std::thread([this] { run(); });
}

PromptReceivers::~PromptReceivers() {
  stop();
  for (int fd : sockets_) close(fd);
}

void PromptReceivers::stop() {
  running_ = false;
  if (reader_.joinable()) reader_.join();
}

void PromptReceivers::run() {
  std::vector<pollfd> polled;
  for (int fd : sockets_) polled.push_back({fd, POLLIN, 0});
  unsigned char packet[2048];
  while (running_) {
    if (poll(polled.data(), polled.size(), 100) <= 0) continue;
    for (size_t i = 0; i < polled.size(); ++i) {
      if (!(polled[i].revents & POLLIN)) continue;
      ssize_t size;
      while ((size = recv(polled[i].fd, packet, sizeof packet, 0)) > 12) {
        const qint64 now = wallClockUs();
        arrivalsUs_[i].push_back(now);
        if (isSilent(packet + 12, size - 12)) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        heardUs_[quint16(firstPort_ + i)].append(now);
      }
    }
  }
}

QList<double> PromptReceivers::keyToPromptMs(const QString& sippLog,
                                             const QSet<quint16>& skipped) const {
  QList<double> latencies;
  QFile log(sippLog);
  if (!log.open(QIODevice::ReadOnly)) return latencies;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const QByteArray& line : log.readAll().split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    const qsizetype at = parts.indexOf("key");
    if (at < 0 || parts.size() < at + 4) continue;
    const quint16 port = quint16(parts[at + 1].toUInt());
    if (skipped.contains(port)) continue;
    // sipp prints its variables as decimals ("1797246993.000000").
    const qint64 keyUs =
        qint64(parts[at + 2].toDouble()) * 1000000 + qint64(parts[at + 3].toDouble());
    for (qint64 heard : heardUs_.value(port)) {
      if (heard > keyUs) {
        latencies << (heard - keyUs) / 1000.0;
        break;
      }
    }
  }
  return latencies;
}

QList<double> PromptReceivers::packetGapsMs() const {
  // Read after stop(): the reader thread no longer writes.
  QList<double> gaps;
  for (const std::vector<qint64>& arrivals : arrivalsUs_)
    for (size_t i = 1; i < arrivals.size(); ++i) gaps << (arrivals[i] - arrivals[i - 1]) / 1000.0;
  return gaps;
}

QList<double> PromptReceivers::answerMs(const QString& sippLog) {
  QList<double> times;
  QFile log(sippLog);
  if (!log.open(QIODevice::ReadOnly)) return times;
  for (const QByteArray& line : log.readAll().split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    const qsizetype at = parts.indexOf("answer");
    if (at < 0 || parts.size() < at + 6) continue;
    auto us = [&](int i) {
      return qint64(parts[at + i].toDouble()) * 1000000 + qint64(parts[at + i + 1].toDouble());
    };
    times << (us(4) - us(2)) / 1000.0;
  }
  return times;
}

double PromptReceivers::percentile(QList<double> values, double percent) {
  if (values.isEmpty()) return NAN;
  std::sort(values.begin(), values.end());
  const qsizetype index = std::min<qsizetype>(
      values.size() - 1, qsizetype(std::ceil(percent / 100.0 * values.size())) - 1);
  return values[std::max<qsizetype>(index, 0)];
}
