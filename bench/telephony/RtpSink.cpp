/*
 * Collects RTP on a loopback UDP socket whose port the kernel picks, reading packets on a thread
 * that the constructor starts and the destructor stops. Each datagram's kernel receive time is
 * filed under its SSRC and source port. With it go the gap since that stream's previous packet and
 * the arrival's offset from a 20 ms schedule counted in sequence numbers. takeFigures swaps the
 * streams out under the mutex and turns them into gap and lateness percentiles in milliseconds.
 */
#include "RtpSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

namespace {

// One packet per 20 ms in nanoseconds, so each sequence step moves a packet's place on the
// schedule by this much.
constexpr std::int64_t kTickNs = 20'000'000;

double percentileMs(std::vector<std::int64_t>& values, double p) {
  if (values.empty()) return 0;
  // The rank is p% of n-1, truncated: with 1001 values, p=99.9 gives index 999 and p=100 gives the
  // maximum. nth_element reorders the caller's vector, and an empty one gives 0.
  const auto index = static_cast<std::size_t>(p / 100.0 * double(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(index), values.end());
  return double(values[index]) / 1e6;
}

std::int64_t arrivalNs(msghdr& message) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec t;
      std::copy_n(CMSG_DATA(c), sizeof t, reinterpret_cast<unsigned char*>(&t));
      return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
  // With no timestamp message the arrival counts as 0.
  return 0;
}

}  // namespace

RtpSink::RtpSink() {
  socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  int on = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  int buffer = 16 << 20;
  ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  // The 200 ms timeout makes recvmsg return regularly, so the loop notices running_ turning false
  // and the destructor's join doesn't block forever.
  timeval timeout{0, 200'000};
  ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  // The port is left at 0 so that bind takes one the kernel chooses, which getsockname then reads
  // back for port().
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { receive(); });
}

RtpSink::~RtpSink() {
  running_ = false;
  thread_.join();
  ::close(socket_);
}

void RtpSink::receive() {
  unsigned char packet[2048];
  alignas(cmsghdr) unsigned char control[256];
  sockaddr_in from{};
  while (running_) {
    iovec io{packet, sizeof packet};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(socket_, &message, 0);
    // This also skips -1 on timeout; nothing under 12 bytes holds the fields read below.
    if (size < 12) continue;
    const std::int64_t arrival = arrivalNs(message);
    const std::uint16_t sequence = std::uint16_t(packet[2] << 8 | packet[3]);
    const std::uint32_t ssrc =
        std::uint32_t(packet[8]) << 24 | packet[9] << 16 | packet[10] << 8 | packet[11];
    std::lock_guard lock(mutex_);
    Stream& stream = streams_[std::uint64_t(ssrc) << 16 | ntohs(from.sin_port)];
    if (!stream.started) {
      stream.started = true;
      stream.lastSequence = sequence;
    } else {
      // The signed 16-bit difference follows wrap and reordering: going from 65535 to 0 adds 1,
      // and going from 10 to 9 subtracts 1. The first packet sits at place 0.
      stream.extendedSequence += std::int16_t(sequence - stream.lastSequence);
      stream.lastSequence = sequence;
      stream.gaps.push_back(arrival - stream.lastArrival);
    }
    stream.lastArrival = arrival;
    stream.offsets.push_back(arrival - stream.extendedSequence * kTickNs);
  }
}

RtpSink::Figures RtpSink::takeFigures() {
  std::unordered_map<std::uint64_t, Stream> streams;
  {
    std::lock_guard lock(mutex_);
    // Swapping keeps the lock short, and the receiver carries on into an empty map.
    streams.swap(streams_);
  }
  Figures figures;
  std::vector<std::int64_t> gaps, lateness;
  for (auto& [key, stream] : streams) {
    ++figures.streams;
    // Each stream has at least one offset, because an entry is made only when a packet arrives, so
    // min_element below always finds one.
    figures.packets += std::int64_t(stream.offsets.size());
    gaps.insert(gaps.end(), stream.gaps.begin(), stream.gaps.end());
    // The earliest packet against the schedule sets the stream's on-time phase.
    const std::int64_t phase = *std::min_element(stream.offsets.begin(), stream.offsets.end());
    for (std::int64_t offset : stream.offsets) lateness.push_back(offset - phase);
  }
  figures.gapMedianMs = percentileMs(gaps, 50);
  figures.gapP99Ms = percentileMs(gaps, 99);
  figures.gapP999Ms = percentileMs(gaps, 99.9);
  figures.gapWorstMs = percentileMs(gaps, 100);
  figures.latenessMedianMs = percentileMs(lateness, 50);
  figures.latenessP99Ms = percentileMs(lateness, 99);
  figures.latenessWorstMs = percentileMs(lateness, 100);
  return figures;
}
