#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PcapReader.h"
#include "RtpPeer.h"
#include "platform/telephony/media/ClockSystemCalls.h"
#include "platform/telephony/media/G711.h"
#include "platform/telephony/media/MediaEngine.h"
#include "platform/telephony/media/MediaSession.h"
#include "platform/telephony/media/MediaStream.h"
#include "platform/telephony/media/SocketAddress.h"
#include "tests/support/TestEnvironment.h"

using telephony::ClockSystemCalls;
using telephony::G711;
using telephony::MediaEngine;
using telephony::MediaSession;
using telephony::MediaStream;
using telephony::SocketAddress;

namespace {

constexpr int kTelephoneEventPt = 101;
constexpr int kFrame = 160;

// The media threads of the process, by the name each clock gives its thread.
std::vector<pid_t> mediaThreads() {
  std::vector<pid_t> threads;
  const QString tasks = QStringLiteral("/proc/self/task");
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks + '/' + task + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("media clock"))
      threads.push_back(static_cast<pid_t>(task.toInt()));
  }
  return threads;
}

// How often the thread has gone to sleep of its own accord: a clock with
// streams wakes for their beats, one without streams does not.
long voluntarySwitches(pid_t thread) {
  QFile status(QStringLiteral("/proc/self/task/%1/status").arg(thread));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("voluntary_ctxt_switches:"))
      return line.split(':').last().trimmed().toLong();
  }
  return -1;
}

std::vector<std::unique_ptr<MediaSession>> openSessions(int count) {
  const quint16 base = testenv::freeUdpPort() & ~1;
  std::vector<std::unique_ptr<MediaSession>> sessions;
  for (int i = 0; i < count; ++i) {
    QString error;
    sessions.push_back(MediaSession::open(QHostAddress::LocalHost, base, base + 400, &error));
    EXPECT_NE(sessions.back(), nullptr) << error.toStdString();
    if (!sessions.back()) sessions.clear();
    if (sessions.empty()) break;
  }
  return sessions;
}

// A stream of a private engine, on a socket of its own.
std::shared_ptr<MediaStream> openStream() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(local);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    ADD_FAILURE() << "no socket: errno " << errno;
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  return std::make_shared<MediaStream>(fd, AF_INET, ntohs(local.sin_port));
}

// A stream on the engine, playing to the peer.
void startStream(MediaEngine& engine, const RtpPeer& peer,
                 std::vector<std::shared_ptr<MediaStream>>& streams) {
  streams.push_back(openStream());
  ASSERT_NE(streams.back(), nullptr);
  ASSERT_TRUE(engine.attach(streams.back()));
  streams.back()->start(SocketAddress::from(QHostAddress::LocalHost, peer.port(), AF_INET), 0,
                        kTelephoneEventPt);
}

// The stream's packets follow each other without a gap in numbers or time.
void expectContinuous(const QVector<RtpPeer::Packet>& packets) {
  ASSERT_FALSE(packets.isEmpty());
  EXPECT_TRUE(packets.front().marker);
  for (int i = 1; i < packets.size(); ++i) {
    ASSERT_FALSE(packets[i].marker) << "packet " << i;
    ASSERT_EQ(quint16(packets[i].sequence - packets[i - 1].sequence), 1) << "packet " << i;
    ASSERT_EQ(packets[i].timestamp - packets[i - 1].timestamp, quint32(kFrame)) << "packet " << i;
  }
}

TEST(MediaEngine, HasAClockPerHardwareThreadUpToTheLimit) {
  const struct {
    unsigned hardwareThreads;
    int clocks;
  } cases[] = {{0, 1},
               {1, 1},
               {3, 3},
               {MediaEngine::kMaxClocks, MediaEngine::kMaxClocks},
               {MediaEngine::kMaxClocks + 1, MediaEngine::kMaxClocks},
               {256, MediaEngine::kMaxClocks}};
  for (const auto& c : cases) {
    EXPECT_EQ(MediaEngine::clockCountFor(c.hardwareThreads), c.clocks) << c.hardwareThreads;
  }
  const MediaEngine& engine = MediaEngine::instance();
  EXPECT_EQ(engine.clockCount(), MediaEngine::clockCountFor(std::thread::hardware_concurrency()));
  EXPECT_EQ(int(mediaThreads().size()), engine.clockCount());
}

TEST(MediaEngine, SpreadsStreamsOverEveryClockAndEachSendsItsOwnFramesInOrder) {
  MediaEngine& engine = MediaEngine::instance();
  engine.setStreamsPerClock(1);
  const int count = 2 * engine.clockCount();
  auto sessions = openSessions(count);
  ASSERT_EQ(int(sessions.size()), count);
  EXPECT_EQ(engine.clockLoads(), std::vector<int>(engine.clockCount(), 2));

  // Each stream plays frames of its own levels, so a frame that went to the
  // wrong stream, or out of order, shows in the audio.
  constexpr int kFrames = 25;
  // First frames 100 apart stay apart in mu-law (its steps there are 64 at most).
  auto levelOf = [](int session, int frame) { return qint16(100 * (session + 1) + 400 * frame); };
  std::map<QByteArray, int> sessionByFirstFrame;
  std::vector<QByteArray> expected(count);
  for (int s = 0; s < count; ++s) {
    QVector<qint16> samples;
    for (int frame = 0; frame < kFrames; ++frame) {
      samples += QVector<qint16>(kFrame, levelOf(s, frame));
      expected[s] += QByteArray(kFrame, char(G711::linearToMuLaw(levelOf(s, frame))));
    }
    sessionByFirstFrame[expected[s].left(kFrame)] = s;
    sessions[s]->enqueue(samples);
  }
  ASSERT_EQ(int(sessionByFirstFrame.size()), count) << "levels must tell the streams apart";

  RtpPeer peer;
  for (auto& session : sessions) {
    session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                   kTelephoneEventPt);
  }
  ASSERT_TRUE(peer.waitForPackets(count * (kFrames + 5)));
  for (auto& session : sessions) session->stop();
  ASSERT_TRUE(peer.drain());

  const auto streams = RtpPeer::byStream(peer.packets());
  ASSERT_EQ(int(streams.size()), count);
  std::set<int> seen;
  for (const auto& [ssrc, packets] : streams) {
    SCOPED_TRACE(ssrc);
    expectContinuous(packets);
    QByteArray audio;
    for (const auto& packet : packets) audio += packet.payload;
    const auto session = sessionByFirstFrame.find(audio.left(kFrame));
    ASSERT_NE(session, sessionByFirstFrame.end()) << "a stream that starts with no item of its own";
    seen.insert(session->second);
    ASSERT_GE(audio.size(), expected[session->second].size());
    EXPECT_EQ(audio.left(expected[session->second].size()), expected[session->second]);
    EXPECT_EQ(
        audio.mid(expected[session->second].size()),
        QByteArray(audio.size() - expected[session->second].size(), char(G711::linearToMuLaw(0))));
  }
  EXPECT_EQ(int(seen.size()), count);
}

TEST(MediaEngine, StreamsStartingAndStoppingOnEveryClockTakeNoFrameFromTheOthers) {
  MediaEngine& engine = MediaEngine::instance();
  engine.setStreamsPerClock(1);
  const int clocks = engine.clockCount();
  RtpPeer peer;
  RtpPeer sink;
  auto steady = openSessions(clocks);
  ASSERT_EQ(int(steady.size()), clocks);
  EXPECT_EQ(engine.clockLoads(), std::vector<int>(clocks, 1));
  for (auto& session : steady) {
    session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                   kTelephoneEventPt);
  }

  // Each round starts one stream on every clock, lets them send a little and
  // ends them while the steady ones play on.
  for (int round = 0; round < 20; ++round) {
    auto batch = openSessions(clocks);
    ASSERT_EQ(int(batch.size()), clocks);
    EXPECT_EQ(engine.clockLoads(), std::vector<int>(clocks, 2));
    for (auto& session : batch) {
      session->start(QHostAddress::LocalHost, sink.port(), MediaSession::Codec::Pcmu,
                     kTelephoneEventPt);
    }
    QTest::qWait(25);
    if (round % 2 == 1) {
      for (auto& session : batch) session->stop();
    }
  }
  EXPECT_EQ(engine.clockLoads(), std::vector<int>(clocks, 1));
  for (auto& session : steady) session->stop();
  ASSERT_TRUE(peer.drain());

  const auto streams = RtpPeer::byStream(peer.packets());
  ASSERT_EQ(int(streams.size()), clocks);
  int fewest = std::numeric_limits<int>::max();
  int most = 0;
  for (const auto& [ssrc, packets] : streams) {
    SCOPED_TRACE(ssrc);
    expectContinuous(packets);
    fewest = std::min(fewest, int(packets.size()));
    most = std::max(most, int(packets.size()));
  }
  // Started and stopped together on different clocks: one that missed or
  // doubled ticks while others came and went would stand apart.
  EXPECT_LE(most - fewest, 3);
  EXPECT_GE(fewest, 20);
  const auto churned = RtpPeer::byStream(sink.packets());
  EXPECT_GE(int(churned.size()), clocks);
  for (const auto& [ssrc, packets] : churned) {
    SCOPED_TRACE(ssrc);
    expectContinuous(packets);
  }
}

TEST(MediaEngine, DigitsOfStreamsOnEveryClockReachTheMainThreadInOrder) {
  MediaEngine& engine = MediaEngine::instance();
  engine.setStreamsPerClock(1);
  const int count = 2 * engine.clockCount();
  auto sessions = openSessions(count);
  ASSERT_EQ(int(sessions.size()), count);
  RtpPeer peer;
  std::vector<QString> digits(count);
  int offMainThread = 0;
  for (int s = 0; s < count; ++s) {
    QObject::connect(sessions[s].get(), &MediaSession::digitReceived, [&, s](QChar digit) {
      if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offMainThread;
      digits[s] += digit;
    });
    sessions[s]->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                       kTelephoneEventPt);
  }
  // Every session its own keys, sent as the shipped captures replay them.
  const QString keys = QStringLiteral("0123456789");
  auto keysOf = [&](int s) {
    return QString(keys[s % keys.size()]) + keys[(s + 3) % keys.size()] +
           keys[(s + 7) % keys.size()];
  };
  for (int s = 0; s < count; ++s) {
    for (const QChar key : keysOf(s)) {
      QString error;
      const auto packets = PcapReader::udpPayloads(
          QStringLiteral("/usr/share/sip-tester/dtmf_2833_%1.pcap").arg(key), &error);
      ASSERT_FALSE(packets.isEmpty()) << error.toStdString();
      for (const QByteArray& packet : packets) peer.sendRaw(packet, sessions[s]->localPort());
    }
  }
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (int s = 0; s < count; ++s) {
          if (digits[s].size() < 3) return false;
        }
        return true;
      },
      10000));
  for (int s = 0; s < count; ++s) EXPECT_EQ(digits[s], keysOf(s)) << "session " << s;
  EXPECT_EQ(offMainThread, 0);
}

// A private engine, so that its end can be watched: its threads are gone,
// it holds no stream any more, and nothing is sent after it.
TEST(MediaEngine, StopsCleanlyWithStreamsOnEveryClock) {
  constexpr int kClocks = 4;
  const std::size_t threadsBefore = mediaThreads().size();
  auto engine = std::make_unique<MediaEngine>(kClocks, 1);
  ASSERT_EQ(engine->clockCount(), kClocks);
  EXPECT_EQ(mediaThreads().size(), threadsBefore + kClocks);

  RtpPeer peer;
  std::vector<std::shared_ptr<MediaStream>> streams;
  for (int i = 0; i < 3 * kClocks; ++i) {
    streams.push_back(openStream());
    ASSERT_NE(streams.back(), nullptr);
    ASSERT_TRUE(engine->attach(streams.back()));
    streams.back()->enqueue(QVector<qint16>(20 * kFrame, 1000));
    streams.back()->start(SocketAddress::from(QHostAddress::LocalHost, peer.port(), AF_INET), 0,
                          kTelephoneEventPt);
  }
  EXPECT_EQ(engine->clockLoads(), std::vector<int>(kClocks, 3));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return int(RtpPeer::byStream(peer.packets()).size()) == 3 * kClocks; }, 10000));

  engine.reset();
  EXPECT_EQ(mediaThreads().size(), threadsBefore);
  for (const auto& stream : streams) EXPECT_EQ(stream.use_count(), 1);
  // What was sent before the end is already in the peer's socket: read it.
  // With the clocks' threads gone, nothing comes after it.
  ASSERT_TRUE(peer.drain());
  const int sent = peer.packets().size();
  ASSERT_TRUE(peer.drain());
  EXPECT_EQ(peer.packets().size(), sent);
}

// Streams fill the first clocks up to their share before the next is woken;
// past every share they go to the least loaded; a stream that leaves makes
// room on its own clock first.
TEST(MediaEngine, StreamsFillEachClockToItsShareBeforeTheNext) {
  MediaEngine engine(3, 2);
  std::vector<std::shared_ptr<MediaStream>> streams;
  auto attachOne = [&] {
    streams.push_back(openStream());
    ASSERT_NE(streams.back(), nullptr);
    ASSERT_TRUE(engine.attach(streams.back()));
  };
  const std::vector<std::vector<int>> loadsAfterEach = {
      {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 2, 1}, {2, 2, 2}, {3, 2, 2}, {3, 3, 2}};
  for (const auto& loads : loadsAfterEach) {
    attachOne();
    EXPECT_EQ(engine.clockLoads(), loads);
  }
  engine.detach(streams[2]);  // the second clock's first stream
  EXPECT_EQ(engine.clockLoads(), (std::vector<int>{3, 2, 2}));
  attachOne();
  EXPECT_EQ(engine.clockLoads(), (std::vector<int>{3, 3, 2}));
  engine.setStreamsPerClock(5);
  attachOne();
  EXPECT_EQ(engine.clockLoads(), (std::vector<int>{4, 3, 2}));
  for (const auto& stream : streams) engine.detach(stream);
  EXPECT_EQ(engine.clockLoads(), (std::vector<int>{0, 0, 0}));
}

TEST(MediaEngine, AClockWithoutStreamsSleeps) {
  constexpr int kClocks = 3;
  const std::vector<pid_t> others = mediaThreads();
  MediaEngine engine(kClocks, 1);
  auto clocksAsleep = [&] {
    std::map<pid_t, long> before;
    for (pid_t thread : mediaThreads()) {
      if (std::find(others.begin(), others.end(), thread) == others.end())
        before[thread] = voluntarySwitches(thread);
    }
    QTest::qWait(200);
    for (const auto& [thread, switches] : before) {
      // A beating clock would have woken about 200 times.
      if (voluntarySwitches(thread) - switches > 5) return false;
    }
    return before.size() == std::size_t(kClocks);
  };
  EXPECT_TRUE(clocksAsleep()) << "before any stream";

  RtpPeer peer;
  std::vector<std::shared_ptr<MediaStream>> streams;
  for (int i = 0; i < kClocks; ++i) ASSERT_NO_FATAL_FAILURE(startStream(engine, peer, streams));
  ASSERT_TRUE(peer.waitForPackets(10 * kClocks));
  EXPECT_FALSE(clocksAsleep()) << "while streams play";
  for (const auto& stream : streams) engine.detach(stream);
  EXPECT_EQ(engine.clockLoads(), std::vector<int>(kClocks, 0));
  EXPECT_TRUE(QTest::qWaitFor(clocksAsleep, 5000)) << "after the last stream left";
}

// One clock of a private engine, by the name of the thread that calls:
// from failOn() its wait, or the setting of its timer, fails as a broken
// descriptor would. The other clocks' calls are the kernel's.
class FaultyClockCalls {
 public:
  enum class Fault { Wait, SetTimer };

  explicit FaultyClockCalls(Fault fault) : fault_(fault) {}

  ClockSystemCalls calls() {
    ClockSystemCalls calls;
    calls.wait = [this](int fd, epoll_event* events, int max, int timeout) {
      if (fault_ == Fault::Wait && failsHere()) return failed();
      return ::epoll_wait(fd, events, max, timeout);
    };
    calls.setTimer = [this](int fd, int flags, const itimerspec* value, itimerspec* old) {
      if (fault_ == Fault::SetTimer && failsHere()) return failed();
      return ::timerfd_settime(fd, flags, value, old);
    };
    return calls;
  }

  void failOn(const std::string& threadName) {
    std::lock_guard lock(mutex_);
    failing_ = threadName;
  }

 private:
  bool failsHere() {
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof(name));
    std::lock_guard lock(mutex_);
    return failing_ == name;
  }
  static int failed() {
    errno = EBADF;
    return -1;
  }

  const Fault fault_;
  std::mutex mutex_;
  std::string failing_;
};

// What the process logged while it lives, from any thread.
class LogCapture {
 public:
  LogCapture() {
    instance_ = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    instance_ = nullptr;
  }
  int count(const QString& part) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const QString& line) { return line.contains(part); }));
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    {
      std::lock_guard lock(instance_->mutex_);
      instance_->lines_.push_back(text);
    }
    instance_->previous_(type, context, text);
  }

  static inline LogCapture* instance_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<QString> lines_;
};

struct ClockFaultCase {
  const char* name;
  FaultyClockCalls::Fault fault;
  const char* logged;
};

class MediaEngineClockFault : public ::testing::TestWithParam<ClockFaultCase> {};

// Every stream gets its own peer, so that each one's packets can be counted
// after the fault.
TEST_P(MediaEngineClockFault, ADeadClockHandsItsStreamsToTheLiveOnesAndTakesNoNewOne) {
  LogCapture log;
  FaultyClockCalls faults(GetParam().fault);
  MediaEngine engine(3, 1, faults.calls());
  ASSERT_EQ(engine.liveClockCount(), 3);
  RtpPeer peer;
  std::vector<std::shared_ptr<MediaStream>> streams;
  auto startOne = [&] { startStream(engine, peer, streams); };
  for (int i = 0; i < 3; ++i) startOne();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return RtpPeer::byStream(peer.packets()).size() == 3; }, 10000));

  faults.failOn("media clock 2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.liveClockCount() == 2; }, 10000));
  // The dying thread hands its stream on: to the least loaded live clock.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return engine.clockLoads() == std::vector<int>{2, 0, 1}; }, 10000));
  EXPECT_EQ(log.count(QString::fromLatin1(GetParam().logged)), 1);
  EXPECT_EQ(log.count(QStringLiteral("\"media clock 2\" stops")), 1);
  EXPECT_EQ(log.count(QStringLiteral("1 of its calls moved")), 1);

  // New streams go to the live clocks only.
  for (int i = 0; i < 3; ++i) startOne();
  EXPECT_EQ(engine.clockLoads(), (std::vector<int>{3, 0, 3}));

  // Every stream goes on sending, the moved one without a gap in its
  // numbers or its time.
  const auto before = RtpPeer::byStream(peer.packets());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto now = RtpPeer::byStream(peer.packets());
        if (now.size() != streams.size()) return false;
        for (const auto& [ssrc, packets] : now) {
          const auto old = before.find(ssrc);
          const int earlier = old == before.end() ? 0 : int(old->second.size());
          if (packets.size() < earlier + 10) return false;
        }
        return true;
      },
      10000));
  for (const auto& stream : streams) engine.detach(stream);
  QTest::qWait(60);
  for (const auto& [ssrc, packets] : RtpPeer::byStream(peer.packets())) {
    SCOPED_TRACE(ssrc);
    expectContinuous(packets);
  }
  EXPECT_EQ(engine.clockLoads(), (std::vector<int>{0, 0, 0}));
}

// With no clock left, each stream's audio ends: what it was playing is
// reported unfinished, a line says which call lost its audio, and no new
// stream is taken.
// A clock whose first wait fails, while the engine is still placing its
// clocks, neither holds the engine up nor takes a stream. (An idle clock
// sets no timer, so only the wait can fail this early.)
TEST(MediaEngineClockStart, AClockThatFailsAsItStartsTakesNoStream) {
  LogCapture log;
  FaultyClockCalls faults(FaultyClockCalls::Fault::Wait);
  faults.failOn("media clock 2");
  MediaEngine engine(3, 1, faults.calls());
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.liveClockCount() == 2; }, 10000));
  RtpPeer peer;
  std::vector<std::shared_ptr<MediaStream>> streams;
  for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(startStream(engine, peer, streams));
  EXPECT_EQ(engine.clockLoads(), (std::vector<int>{1, 0, 1}));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return RtpPeer::byStream(peer.packets()).size() == 2; }, 10000));
}

TEST_P(MediaEngineClockFault, WithNoClockLeftEachStreamEndsWithALogLine) {
  LogCapture log;
  FaultyClockCalls faults(GetParam().fault);
  MediaEngine engine(1, 1, faults.calls());
  RtpPeer peer;
  std::vector<std::shared_ptr<MediaStream>> streams;
  std::vector<quint64> items;
  for (int i = 0; i < 2; ++i) {
    streams.push_back(openStream());
    ASSERT_NE(streams.back(), nullptr);
    ASSERT_TRUE(engine.attach(streams.back()));
    items.push_back(streams.back()->enqueue(QVector<qint16>(500 * kFrame, 1000)));
    streams.back()->start(SocketAddress::from(QHostAddress::LocalHost, peer.port(), AF_INET), 0,
                          kTelephoneEventPt);
  }
  ASSERT_TRUE(peer.waitForPackets(10));

  faults.failOn("media clock");
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.liveClockCount() == 0; }, 10000));
  for (std::size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(i);
    bool ended = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          std::vector<telephony::MediaEvent> events;
          QByteArray recorded;
          streams[i]->takePending(&events, &recorded);
          for (const auto& event : events) {
            if (event.kind == telephony::MediaEvent::Kind::ItemFinished && event.item == items[i])
              ended = !event.completed;
          }
          return ended;
        },
        10000));
    EXPECT_EQ(log.count(QStringLiteral("RTP port %1: its audio ends").arg(streams[i]->localPort())),
              1);
  }
  EXPECT_EQ(engine.clockLoads(), std::vector<int>{0});
  auto late = openStream();
  ASSERT_NE(late, nullptr);
  EXPECT_FALSE(engine.attach(late));
}

// Calls start and end on every clock while one of them dies: a stream
// that ended before its clock's streams were handed on is let go, not moved
// to a live clock; the others end up on the live clocks only.
TEST_P(MediaEngineClockFault, CallsComingAndGoingWhileAClockDiesAreNeitherKeptNorLost) {
  FaultyClockCalls faults(GetParam().fault);
  MediaEngine engine(3, 1, faults.calls());
  RtpPeer peer;
  std::vector<std::shared_ptr<MediaStream>> everyStream;
  std::vector<std::shared_ptr<MediaStream>> attached;
  auto startOne = [&] {
    auto stream = openStream();
    if (!stream || !engine.attach(stream)) return false;
    stream->start(SocketAddress::from(QHostAddress::LocalHost, peer.port(), AF_INET), 0,
                  kTelephoneEventPt);
    everyStream.push_back(stream);
    attached.push_back(stream);
    return true;
  };
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(startOne());
  for (int round = 0; round < 200; ++round) {
    if (round == 50) faults.failOn("media clock 2");
    engine.detach(attached.front());
    attached.erase(attached.begin());
    ASSERT_TRUE(startOne()) << "round " << round;
    if (round % 10 == 0) QTest::qWait(2);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.liveClockCount() == 2; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine.clockLoads()[1] == 0; }, 10000));
  const std::vector<int> loads = engine.clockLoads();
  EXPECT_EQ(loads[0] + loads[2], int(attached.size()));

  for (const auto& stream : attached) engine.detach(stream);
  attached.clear();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(everyStream.begin(), everyStream.end(),
                           [](const auto& stream) { return stream.use_count() == 1; });
      },
      10000))
      << "a clock still holds a stream that ended";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MediaEngineClockFault,
    ::testing::Values(ClockFaultCase{"WaitFails", FaultyClockCalls::Fault::Wait, "epoll_wait failed"},
                      ClockFaultCase{"TimerCannotBeSet", FaultyClockCalls::Fault::SetTimer,
                                     "cannot set the media clock's timer"}),
    [](const auto& info) { return std::string(info.param.name); });

// A clock wakes for the beats that have streams: a few dozen streams share
// one beat, so the thread wakes once a frame rather than every millisecond.
TEST(MediaEngine, AClockWithAFewDozenStreamsWakesOncePerFrame) {
  const std::vector<pid_t> others = mediaThreads();
  MediaEngine engine(1);
  pid_t thread = 0;
  for (pid_t candidate : mediaThreads()) {
    if (std::find(others.begin(), others.end(), candidate) == others.end()) thread = candidate;
  }
  ASSERT_NE(thread, 0);
  RtpPeer peer;
  std::vector<std::shared_ptr<MediaStream>> streams;
  constexpr int kStreams = 30;
  for (int i = 0; i < kStreams; ++i) ASSERT_NO_FATAL_FAILURE(startStream(engine, peer, streams));
  ASSERT_TRUE(peer.waitForPackets(5 * kStreams));
  const long before = voluntarySwitches(thread);
  const int packetsBefore = peer.packets().size();
  QTest::qWait(500);
  const long wakes = voluntarySwitches(thread) - before;
  const int frames = (peer.packets().size() - packetsBefore) / kStreams;
  // About 25 frames each in half a second; a clock beating every
  // millisecond would have woken about 500 times.
  EXPECT_GE(frames, 15);
  EXPECT_LE(wakes, 2 * frames + 10) << frames << " frames each";
  for (const auto& stream : streams) engine.detach(stream);
}

}  // namespace
