#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "RtpPeer.h"
#include "platform/telephony/media/G711.h"
#include "platform/telephony/media/MediaEngine.h"
#include "platform/telephony/media/MediaSession.h"
#include "tests/support/TestEnvironment.h"

using telephony::G711;
using telephony::MediaEngine;
using telephony::MediaSession;

namespace {

constexpr int kTelephoneEventPt = 101;
constexpr int kFrame = 160;

std::unique_ptr<MediaSession> openSession(int ports = 200) {
  const quint16 base = testenv::freeUdpPort() & ~1;
  QString error;
  auto session = MediaSession::open(QHostAddress::LocalHost, base, base + ports, &error);
  EXPECT_NE(session, nullptr) << error.toStdString();
  return session;
}

// Holds the media thread up from inside, as a busy machine or a long burst
// of work would: a signal sent to that thread alone sleeps in its handler.
constexpr long kStallMs = 400;

void sleepThroughStall(int) {
  timespec stall{0, kStallMs * 1'000'000};
  while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &stall, &stall) == EINTR) {
  }
}

pid_t mediaThreadId() {
  const QString tasks = QStringLiteral("/proc/self/task");
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks + '/' + task + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "media clock")
      return static_cast<pid_t>(task.toInt());
  }
  return 0;
}

void stallMediaThread() {
  struct sigaction action {};
  action.sa_handler = sleepThroughStall;
  action.sa_flags = SA_RESTART;
  ASSERT_EQ(::sigaction(SIGUSR2, &action, nullptr), 0);
  const pid_t media = mediaThreadId();
  ASSERT_NE(media, 0) << "no media thread";
  ASSERT_EQ(::syscall(SYS_tgkill, ::getpid(), media, SIGUSR2), 0);
}

int openFileCount() { return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).count()); }

// The stream's packets follow each other without a gap in numbers or time.
void expectContinuous(const QVector<RtpPeer::Packet>& packets) {
  for (int i = 1; i < packets.size(); ++i) {
    ASSERT_EQ(quint16(packets[i].sequence - packets[i - 1].sequence), 1) << "packet " << i;
    ASSERT_EQ(packets[i].timestamp - packets[i - 1].timestamp, quint32(kFrame)) << "packet " << i;
  }
}

TEST(MediaClock, AStalledClockSendsEveryFrameLateAndInOrderAndCountsThem) {
  auto session = openSession();
  ASSERT_NE(session, nullptr);
  RtpPeer peer;
  // Every frame of the item its own level, so a frame left out or sent out
  // of order shows in the audio.
  constexpr int kFrames = 60;
  QVector<qint16> samples;
  QByteArray expected;
  for (int frame = 0; frame < kFrames; ++frame) {
    const auto level = static_cast<qint16>((frame + 1) * 150);
    samples += QVector<qint16>(kFrame, level);
    expected += QByteArray(kFrame, char(G711::linearToMuLaw(level)));
  }
  session->enqueue(samples);
  const MediaEngine& engine = MediaEngine::instance();
  const std::uint64_t lateBefore = engine.lateFrames();
  const std::uint64_t skippedBefore = engine.skippedFrames();

  session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                 kTelephoneEventPt);
  ASSERT_TRUE(peer.waitForPackets(5));
  stallMediaThread();
  ASSERT_TRUE(peer.waitForPackets(kFrames + 5));
  session->stop();

  const auto& packets = peer.packets();
  expectContinuous(packets);
  QByteArray audio;
  for (const auto& packet : packets) audio += packet.payload;
  expected += QByteArray(audio.size() - expected.size(), char(G711::linearToMuLaw(0)));
  EXPECT_EQ(audio, expected);
  // The frames due while the thread slept, but the one due when it woke.
  EXPECT_GE(engine.lateFrames() - lateBefore, std::uint64_t(kStallMs / 20 - 1));
  EXPECT_EQ(engine.skippedFrames(), skippedBefore);
}

TEST(MediaClock, StreamsComingAndGoingTakeNoFrameFromTheOthers) {
  RtpPeer peer;
  RtpPeer sink;
  constexpr int kSteady = 4;
  std::vector<std::unique_ptr<MediaSession>> steady;
  for (int i = 0; i < kSteady; ++i) {
    steady.push_back(openSession());
    ASSERT_NE(steady.back(), nullptr);
  }
  const int filesBefore = openFileCount();
  for (auto& session : steady) {
    session->start(QHostAddress::LocalHost, peer.port(), MediaSession::Codec::Pcmu,
                   kTelephoneEventPt);
  }

  // Batches of calls start and end while the steady ones play, each batch
  // living a few ticks.
  constexpr int kBatch = 25;
  std::vector<std::unique_ptr<MediaSession>> older;
  const quint16 base = testenv::freeUdpPort() & ~1;
  for (int round = 0; round < 40; ++round) {
    std::vector<std::unique_ptr<MediaSession>> batch;
    for (int i = 0; i < kBatch; ++i) {
      QString error;
      batch.push_back(MediaSession::open(QHostAddress::LocalHost, base, base + 400, &error));
      ASSERT_NE(batch.back(), nullptr) << error.toStdString();
      batch.back()->start(QHostAddress::LocalHost, sink.port(), MediaSession::Codec::Pcmu,
                          kTelephoneEventPt);
    }
    older = std::move(batch);
    QTest::qWait(15);
  }
  older.clear();
  for (auto& session : steady) session->stop();
  // Whatever was on its way comes in.
  ASSERT_TRUE(peer.drain());

  const auto streams = RtpPeer::byStream(peer.packets());
  ASSERT_EQ(streams.size(), std::size_t(kSteady));
  int fewest = std::numeric_limits<int>::max();
  int most = 0;
  for (const auto& [ssrc, packets] : streams) {
    SCOPED_TRACE(ssrc);
    expectContinuous(packets);
    fewest = std::min(fewest, int(packets.size()));
    most = std::max(most, int(packets.size()));
  }
  // Started and stopped together: a stream that missed ticks while others
  // joined or left, or took another's, would be behind or ahead of the rest.
  EXPECT_LE(most - fewest, 3);
  EXPECT_GE(fewest, 10);
  EXPECT_FALSE(sink.packets().isEmpty());
  // The streams that left are let go, and their sockets with them.
  EXPECT_TRUE(QTest::qWaitFor([&] { return openFileCount() == filesBefore; }, 5000))
      << openFileCount() << " files open, " << filesBefore << " before";
}

}  // namespace
