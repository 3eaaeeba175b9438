/*
 * Checks that PlayoutQueue plays queued sample buffers back to back into 160-sample frames, pads
 * with silence once empty, and reports each item's start and end, or its abandonment on purge, as
 * MediaEvents. play prefills every frame with 12345, so any sample that fill leaves untouched
 * would show. describe renders each event as S, F or X followed by the item id.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/telephony/media/PlayoutQueue.h"

using telephony::MediaEvent;
using telephony::PlayoutQueue;

namespace {

constexpr int kFrame = 160;

QVector<qint16> tone(int count, qint16 value) { return QVector<qint16>(count, value); }

struct Trace {
  std::vector<std::array<qint16, kFrame>> frames;
  std::vector<MediaEvent> events;
};

Trace play(PlayoutQueue& queue, int frames) {
  Trace trace;
  for (int i = 0; i < frames; ++i) {
    std::array<qint16, kFrame> frame;
    frame.fill(12345);
    queue.fill(frame.data(), kFrame, &trace.events);
    trace.frames.push_back(frame);
  }
  return trace;
}

std::string describe(const std::vector<MediaEvent>& events) {
  std::string text;
  for (const MediaEvent& e : events) {
    text += e.kind == MediaEvent::Kind::ItemStarted ? "S" : e.completed ? "F" : "X";
    text += std::to_string(e.item) + " ";
  }
  return text;
}

TEST(MediaPlayoutQueue, PlaysItemsBackToBackThenSilence) {
  PlayoutQueue queue;
  const auto a = queue.enqueue(tone(200, 1));
  const auto b = queue.enqueue(tone(100, 2));
  ASSERT_NE(a, 0u);
  ASSERT_NE(a, b);
  const Trace trace = play(queue, 3);
  // Ids start at 1, and both items start and finish within the first two frames; the third frame
  // only checks the silence.
  EXPECT_EQ(describe(trace.events), "S1 F1 S2 F2 ");
  // Frame 0: 160 of a; frame 1: 40 of a, 100 of b, 20 silence; frame 2: silence.
  EXPECT_EQ(trace.frames[0][159], 1);
  EXPECT_EQ(trace.frames[1][39], 1);
  EXPECT_EQ(trace.frames[1][40], 2);
  EXPECT_EQ(trace.frames[1][139], 2);
  EXPECT_EQ(trace.frames[1][140], 0);
  EXPECT_EQ(trace.frames[2], (std::array<qint16, kFrame>{}));
}

TEST(MediaPlayoutQueue, ReportsStartAndEndInTheFramesThatCarryThem) {
  struct Case {
    const char* name;
    std::vector<int> lengths;
    std::vector<std::string> perFrame;  // events after each frame
  };
  // An empty item starts and finishes in the frame that reaches it. Items of 100 + 300 samples
  // need three 160-sample frames, so item 2 ends only in the third.
  const Case cases[] = {
      {"exactly one frame", {160}, {"S1 F1 "}},
      {"one sample over a frame", {161}, {"S1 ", "S1 F1 "}},
      {"empty item after a full frame", {160, 0, 10}, {"S1 F1 S2 F2 ", "S1 F1 S2 F2 S3 F3 "}},
      {"an empty item alone", {0}, {"S1 F1 "}},
      {"two items split over frames", {100, 300}, {"S1 F1 S2 ", "S1 F1 S2 ", "S1 F1 S2 F2 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayoutQueue queue;
    for (int length : c.lengths) queue.enqueue(tone(length, 7));
    // Never cleared, so each expected string is cumulative: in the 161 case the second frame
    // repeats S1 before adding F1.
    std::vector<MediaEvent> events;
    for (const std::string& expected : c.perFrame) {
      std::array<qint16, kFrame> frame;
      queue.fill(frame.data(), kFrame, &events);
      EXPECT_EQ(describe(events), expected);
    }
    EXPECT_TRUE(queue.isEmpty());
  }
}

TEST(MediaPlayoutQueue, PurgeFinishesOnlyTheStartedItem) {
  PlayoutQueue queue;
  queue.enqueue(tone(1000, 3));
  queue.enqueue(tone(1000, 4));
  Trace trace = play(queue, 1);
  // Item 1 has played 160 of its 1000 samples, so purge ends it as not completed; item 2 never
  // started and gets no event at all.
  queue.purge(&trace.events);
  EXPECT_EQ(describe(trace.events), "S1 X1 ");
  const Trace after = play(queue, 1);
  EXPECT_TRUE(after.events.empty());
  EXPECT_EQ(after.frames[0], (std::array<qint16, kFrame>{}));

  PlayoutQueue notStarted;
  notStarted.enqueue(tone(10, 1));
  std::vector<MediaEvent> events;
  notStarted.purge(&events);
  EXPECT_TRUE(events.empty());
}

}  // namespace
