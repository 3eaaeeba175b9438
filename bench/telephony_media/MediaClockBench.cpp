// Opens many media sessions in one process, lets their clocks run towards
// one receiving socket and reports, per stream, the gap between packets and
// the lateness of each packet against the stream's ideal 20 ms schedule
// (anchored at its earliest packet), and the frames sent per frame due (from
// the span of each stream's RTP timestamps). With a churn rate, that many
// sessions per second end and are replaced by new ones while the others run,
// as calls come and go on a busy server. With echo, every packet goes back
// to the session that sent it, as a caller's phone sends its own audio at
// the same pace: the media threads then receive as much as they send. The
// media threads' own CPU and wake-ups are reported apart from the receiver's.
//
//   telephony_media_bench [sessions=500] [seconds=20] [first RTP port=40000] [churn/s=0] [echo=0]

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/telephony/media/MediaEngine.h"
#include "platform/telephony/media/MediaSession.h"
#include "platform/telephony/media/RtpPacket.h"

using telephony::MediaSession;

namespace {

constexpr std::int64_t kTickNs = 20'000'000;

struct StreamTrack {
  std::uint16_t firstSequence = 0;
  std::int64_t lastArrival = 0;
  std::uint16_t lastSequence = 0;
  std::uint32_t firstTimestamp = 0;
  std::uint32_t lastTimestamp = 0;
  std::int64_t packets = 0;
  std::int64_t lost = 0;
  // Arrival minus the packet's place on the 20 ms schedule; the smallest is
  // the stream's on-time phase.
  std::vector<std::int64_t> offsets;
};

struct Figures {
  std::vector<double> gapsMs;
  std::vector<double> latenessMs;
  std::int64_t packets = 0;
  std::int64_t lost = 0;
  // Frames whose time came, per stream: the span of its timestamps.
  std::int64_t due = 0;
};

double percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  const auto index = static_cast<std::size_t>(p / 100.0 * (values.size() - 1));
  std::nth_element(values.begin(), values.begin() + index, values.end());
  return values[index];
}

std::int64_t arrivalNs(msghdr& message) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec ts;
      std::memcpy(&ts, CMSG_DATA(c), sizeof(ts));
      return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
    }
  }
  return 0;
}

// Receives until stop is set, sending each packet back to its sender when
// echo is set.
void receive(int fd, bool echo, const std::atomic<bool>& stop, Figures* figures) {
  std::unordered_map<std::uint32_t, StreamTrack> streams;
  std::uint8_t buffer[2048];
  char control[256];
  while (!stop) {
    iovec io{buffer, sizeof(buffer)};
    sockaddr_in from{};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof(from);
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const ssize_t size = ::recvmsg(fd, &message, 0);
    if (size <= 0) continue;
    if (echo)
      ::sendto(fd, buffer, std::size_t(size), 0, reinterpret_cast<sockaddr*>(&from), sizeof(from));
    telephony::RtpPacket packet;
    if (telephony::RtpPacket::parse(buffer, static_cast<std::size_t>(size), &packet) != nullptr)
      continue;
    const std::int64_t now = arrivalNs(message);
    StreamTrack& track = streams[packet.ssrc];
    if (track.packets == 0) {
      track.firstSequence = packet.sequence;
      track.firstTimestamp = packet.timestamp;
    } else {
      const auto step = static_cast<std::uint16_t>(packet.sequence - track.lastSequence);
      if (step > 1) track.lost += step - 1;
      figures->gapsMs.push_back((now - track.lastArrival) / 1e6);
    }
    const auto index = static_cast<std::uint16_t>(packet.sequence - track.firstSequence);
    track.offsets.push_back(now - index * kTickNs);
    track.lastArrival = now;
    track.lastSequence = packet.sequence;
    track.lastTimestamp = packet.timestamp;
    ++track.packets;
    ++figures->packets;
  }
  for (const auto& entry : streams) {
    figures->lost += entry.second.lost;
    figures->due +=
        static_cast<std::uint32_t>(entry.second.lastTimestamp - entry.second.firstTimestamp) /
            160 +
        1;
    const auto& offsets = entry.second.offsets;
    const std::int64_t onTime = *std::min_element(offsets.begin(), offsets.end());
    for (const std::int64_t offset : offsets)
      figures->latenessMs.push_back((offset - onTime) / 1e6);
  }
}

long peakMemoryKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long contextSwitches() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

// The media threads' own share, apart from this bench's receiver: their CPU
// time and how often they went to sleep of their own accord (each sleep
// ends in a wake-up).
struct MediaThreadUse {
  double cpuSeconds = 0;
  long wakeUps = 0;
};

MediaThreadUse mediaThreadUse() {
  MediaThreadUse use;
  const QString tasks = QStringLiteral("/proc/self/task/");
  const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks + task + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("media clock")) continue;
    QFile stat(tasks + task + QStringLiteral("/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
      // Past the name in parentheses: utime and stime are the 12th and 13th.
      const QByteArray text = stat.readAll();
      const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
      if (fields.size() > 12)
        use.cpuSeconds += (fields[11].toLongLong() + fields[12].toLongLong()) / ticksPerSecond;
    }
    QFile status(tasks + task + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("voluntary_ctxt_switches:"))
        use.wakeUps += line.split(':').last().trimmed().toLong();
    }
  }
  return use;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int sessions = argc > 1 ? std::atoi(argv[1]) : 500;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
  const int firstPort = argc > 3 ? std::atoi(argv[3]) : 40000;
  const int churnPerSecond = argc > 4 ? std::atoi(argv[4]) : 0;
  const bool echo = argc > 5 && std::atoi(argv[5]) != 0;

  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int on = 1;
  const int bufferSize = 16 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on));
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bufferSize, sizeof(bufferSize)) != 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));
  timeval timeout{0, 100'000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
    std::perror("bind");
    return 1;
  }
  socklen_t length = sizeof(local);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  const quint16 receiverPort = ntohs(local.sin_port);

  auto openOne = [&]() {
    QString error;
    auto session =
        MediaSession::open(QHostAddress::LocalHost, firstPort, firstPort + 4 * sessions, &error);
    if (!session) std::fprintf(stderr, "session: %s\n", qPrintable(error));
    return session;
  };
  std::vector<std::unique_ptr<MediaSession>> open;
  for (int i = 0; i < sessions; ++i) {
    open.push_back(openOne());
    if (!open.back()) return 1;
  }

  Figures figures;
  std::atomic<bool> stop{false};
  std::thread receiver(receive, fd, echo, std::cref(stop), &figures);
  const double cpuBefore = cpuSeconds();
  const long switchesBefore = contextSwitches();
  const MediaThreadUse mediaBefore = mediaThreadUse();
  for (auto& session : open) {
    session->start(QHostAddress::LocalHost, receiverPort, MediaSession::Codec::Pcmu, 101);
  }
  // The oldest session ends and a new one starts in its place.
  QTimer churn;
  std::size_t oldest = 0;
  std::int64_t replaced = 0;
  if (churnPerSecond > 0 && sessions > 0) {
    churn.setTimerType(Qt::PreciseTimer);
    churn.setInterval(std::max(1, 1000 / churnPerSecond));
    QObject::connect(&churn, &QTimer::timeout, [&] {
      open[oldest].reset();
      open[oldest] = openOne();
      if (!open[oldest]) return QCoreApplication::exit(1);
      open[oldest]->start(QHostAddress::LocalHost, receiverPort, MediaSession::Codec::Pcmu, 101);
      oldest = (oldest + 1) % open.size();
      ++replaced;
    });
    churn.start();
  }
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  if (app.exec() != 0) return 1;
  churn.stop();
  for (auto& session : open) session->stop();
  const double cpu = cpuSeconds() - cpuBefore;
  const long switches = contextSwitches() - switchesBefore;
  const MediaThreadUse mediaAfter = mediaThreadUse();
  stop = true;
  receiver.join();
  ::close(fd);

  const auto& engine = telephony::MediaEngine::instance();
  std::printf("sessions %d on %d media threads, %d s, replaced %lld, packets %lld, lost %lld\n",
              sessions, engine.clockCount(), seconds, static_cast<long long>(replaced),
              static_cast<long long>(figures.packets), static_cast<long long>(figures.lost));
  std::printf("frames sent per frame due %.4f, sent late %llu, skipped %llu\n",
              figures.due > 0 ? double(figures.packets) / double(figures.due) : 0.0,
              static_cast<unsigned long long>(engine.lateFrames()),
              static_cast<unsigned long long>(engine.skippedFrames()));
  std::printf("gap ms: median %.2f  p99 %.2f  p99.9 %.2f  worst %.2f\n",
              percentile(figures.gapsMs, 50), percentile(figures.gapsMs, 99),
              percentile(figures.gapsMs, 99.9), percentile(figures.gapsMs, 100));
  std::printf("lateness ms: median %.2f  p99 %.2f  worst %.2f\n",
              percentile(figures.latenessMs, 50), percentile(figures.latenessMs, 99),
              percentile(figures.latenessMs, 100));
  std::printf("CPU %.2f s (%.3f ms per session-second), peak memory %ld kB\n", cpu,
              cpu * 1000.0 / (sessions * double(seconds)), peakMemoryKb());
  std::printf("context switches %.0f per second%s\n", switches / double(seconds),
              echo ? " (packets echoed back to their senders)" : "");
  const double mediaCpu = mediaAfter.cpuSeconds - mediaBefore.cpuSeconds;
  std::printf("media threads: CPU %.2f s (%.3f ms per session-second), %.0f wake-ups per second\n",
              mediaCpu, mediaCpu * 1000.0 / (sessions * double(seconds)),
              double(mediaAfter.wakeUps - mediaBefore.wakeUps) / seconds);
  return 0;
}
