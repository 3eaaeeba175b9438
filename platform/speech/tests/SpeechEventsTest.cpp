/*
 * Drives a Voice into a CaptureOutput and checks the start (S<id>) and end (E<id>) entries its
 * EventLog records. Queued streams must end and start back to back in order, and purges and every
 * way of losing or stopping the output must end each stream exactly once. Two voices must stay
 * apart and share the speech thread fairly, and a released voice must leave the others speaking.
 * Tone files are 16-bit mono WAV at 8000 Hz, so a file of n frames ends at byte position 2n.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QTest>
#include <functional>
#include <memory>

#include "CaptureOutput.h"
#include "SpeechTestSupport.h"
#include "platform/speech/Voice.h"
#include "tests/support/TestEnvironment.h"

using speech::Voice;
using speechtest::EventLog;
using speechtest::waitUntil;

namespace {

// Builds the log expected when each stream starts and ends before the next: for streams {3, 4} it
// gives S3 E3 S4 E4.
QStringList expectedInOrder(const QVector<int>& streams) {
  QStringList entries;
  for (int stream : streams)
    entries << QStringLiteral("S%1").arg(stream) << QStringLiteral("E%1").arg(stream);
  return entries;
}

// Writes a tone of the given frame count into the scratch folder; at 8000 Hz, 80 frames are 10 ms
// and 160 bytes.
QString toneFile(const QString& name, int frames) {
  const QString path = QDir(testenv::scratchFolder()).filePath(name);
  speechtest::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, frames);
  return path;
}

// Members are destroyed in reverse order, log and voice first, so the output outlives the voice
// that points at it.
struct SpeakingVoice {
  CaptureOutput output;
  Voice voice;
  EventLog log;
  explicit SpeakingVoice(CaptureOutput::Pace pace, bool probes = false)
      : output(pace), log(voice, probes) {
    voice.setOutput(&output);
  }
};

}  // namespace

TEST(SpeechEvents, QueuedStreamsEndAndStartTogetherInOrder) {
  // Texts take the speech thread longer than a short file takes to play, so
  // the next stream is often not ready when one ends: its end must wait for
  // the next start rather than leave a gap a listener could act on.
  SpeakingVoice s(CaptureOutput::Pace::Instant, /*probes=*/true);
  // Under Instant pace any item plays in one event-loop turn, so the blip is done long before the
  // long text after it is ready.
  const QString blip = toneFile("blip.wav", 80);
  QVector<int> streams;
  streams << s.voice.SpeakStream(blip, Voice::SVSFlagsAsync)
          << s.voice.Speak(
                 QString("Your call is important to us. Please hold the line. ").repeated(8),
                 Voice::SVSFlagsAsync)
          << s.voice.SpeakStream(blip, Voice::SVSFlagsAsync)
          << s.voice.Speak("", Voice::SVSFlagsAsync)
          << s.voice.Speak("Goodbye.", Voice::SVSFDefault);
  ASSERT_FALSE(streams.contains(0)) << s.voice.errorString().toStdString();
  ASSERT_TRUE(waitUntil([&] { return s.log.ends() == streams.size(); }));

  // Probe ticks are dropped only for the order check; the back-to-back check below uses the full
  // log, so no tick may fall between an end and the next start.
  QStringList withoutTicks = s.log.entries;
  withoutTicks.removeAll("tick");
  EXPECT_EQ(withoutTicks, expectedInOrder(streams));
  // The loop stops one short of the last stream, which has no successor.
  for (int i = 0; i + 1 < streams.size(); ++i) {
    const qsizetype end = s.log.entries.indexOf(QStringLiteral("E%1").arg(streams[i]));
    EXPECT_EQ(s.log.entries.value(end + 1), QStringLiteral("S%1").arg(streams[i + 1]))
        << s.log.entries.join(' ').toStdString();
  }
  // Every stream ended at its full length, and all of it reached the output.
  EXPECT_EQ(s.log.endedBytes(), s.output.completedBytes());
  // The full 80-frame blip: 80 frames times 2 bytes = 160.
  EXPECT_EQ(s.log.endPositions.value(streams[0]), 80 * 2);
  EXPECT_EQ(s.log.endPositions.value(streams[3]), 0);  // the empty text
}

TEST(SpeechEvents, PurgeEndsThePlayingStreamAndDropsTheQueuedOnes) {
  // Manual pace keeps the first stream playing, so the other two are still waiting when the purge
  // comes.
  SpeakingVoice s(CaptureOutput::Pace::Manual);
  const int first = s.voice.Speak("First prompt.", Voice::SVSFlagsAsync);
  const int second = s.voice.Speak("Second prompt.", Voice::SVSFlagsAsync);
  const int third = s.voice.SpeakStream(toneFile("third.wav", 800), Voice::SVSFlagsAsync);
  // Waits for the first start, so a stream is playing when the purge is made.
  ASSERT_TRUE(waitUntil([&] { return !s.log.entries.isEmpty(); }));

  // An empty text with the purge flag only purges: it returns 0 yet sets no error.
  EXPECT_EQ(s.voice.Speak("", Voice::SVSFPurgeBeforeSpeak), 0);
  EXPECT_TRUE(s.voice.errorString().isEmpty());
  // The ends come at once: the playing stream's, then the dropped ones'.
  const QStringList purged =
      expectedInOrder({first}) +
      QStringList({QStringLiteral("E%1").arg(second), QStringLiteral("E%1").arg(third)});
  // Checked without waiting: all three ends are in the log by the time Speak returns.
  EXPECT_EQ(s.log.entries, purged);

  const int after = s.voice.Speak("After the purge.", Voice::SVSFlagsAsync);
  // The four entries from the purge plus the new stream's start make five.
  ASSERT_TRUE(waitUntil([&] { return s.output.isPlaying() && s.log.entries.size() == 5; }));
  // Keeps finishing items until the stream's end arrives, since one text may reach the output as
  // several items.
  ASSERT_TRUE(waitUntil([&] {
    s.output.finishCurrent();
    return s.log.ends() == 4;
  }));
  EXPECT_EQ(s.log.entries, purged + expectedInOrder({after}));
  // Only the stream after the purge played out.
  EXPECT_EQ(s.output.completedBytes(), s.log.endPositions.value(after));
}

TEST(SpeechEvents, PurgeBeforeAnythingStartedEndsTheDroppedStreams) {
  SpeakingVoice s(CaptureOutput::Pace::Instant);
  const int text = s.voice.Speak("Never heard.", Voice::SVSFlagsAsync);
  const int file = s.voice.SpeakStream(toneFile("never.wav", 8000), Voice::SVSFlagsAsync);
  // The purge flag on this call drops the two earlier streams before this one is queued.
  const int kept = s.voice.SpeakStream(toneFile("kept.wav", 800),
                                       Voice::SVSFPurgeBeforeSpeak | Voice::SVSFlagsAsync);
  ASSERT_GT(kept, 0);
  // Three ends: the two dropped streams and the kept one.
  ASSERT_TRUE(waitUntil([&] { return s.log.ends() == 3; }));
  // The dropped streams end at once, without a start, before the new one.
  EXPECT_EQ(s.log.entries,
            QStringList({QStringLiteral("E%1").arg(text), QStringLiteral("E%1").arg(file)}) +
                expectedInOrder({kept}));
  EXPECT_EQ(s.log.endPositions.value(text), 0);
  // Only the kept file played: 800 frames times 2 bytes = 1600; the 8000-frame file added nothing.
  EXPECT_EQ(s.output.completedBytes(), 800 * 2);
}

// However the speech is stopped, a caller waiting for the end of any stream
// it was given hears of it: once, in order, the stream playing first.
TEST(SpeechEvents, EveryStreamEndsOnceHoweverTheSpeechStops) {
  // Each case stops the speech one way; the output sits in a unique_ptr so a case can destroy it.
  struct Case {
    const char* name;
    std::function<void(Voice&, std::unique_ptr<CaptureOutput>&)> stop;
  };
  const Case cases[] = {
      {"purge", [](Voice& v, auto&) { v.Speak("", Voice::SVSFPurgeBeforeSpeak); }},
      {"output unset", [](Voice& v, auto&) { v.setOutput(nullptr); }},
      {"output destroyed", [](Voice&, auto& output) { output.reset(); }},
      {"output purged by its owner", [](Voice&, auto& output) { output->purge(); }},
      {"output stopped", [](Voice&, auto& output) { output->stop(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh output, voice and log each round, so no case sees another's events.
    auto output = std::make_unique<CaptureOutput>(CaptureOutput::Pace::Manual);
    Voice voice;
    voice.setOutput(output.get());
    EventLog log(voice);
    const QVector<int> streams = {
        voice.Speak("Playing when it stops.", Voice::SVSFlagsAsync),
        voice.SpeakStream(toneFile("queued.wav", 800), Voice::SVSFlagsAsync),
        voice.Speak(QString("Still being synthesised when it stops. ").repeated(6),
                    Voice::SVSFDefault)};
    ASSERT_FALSE(streams.contains(0));
    // Waits for the first start, so the first stream plays, the file waits and the long text is
    // likely still being synthesised when the stop comes.
    ASSERT_TRUE(waitUntil([&] { return !log.entries.isEmpty(); }));
    c.stop(voice, output);
    // Three ends whatever the stop: the playing stream's, then the file's, then the text's.
    ASSERT_TRUE(waitUntil([&] { return log.ends() == 3; })) << log.entries.join(' ').toStdString();
    EXPECT_EQ(log.entries,
              QStringList(
                  {QStringLiteral("S%1").arg(streams[0]), QStringLiteral("E%1").arg(streams[0]),
                   QStringLiteral("E%1").arg(streams[1]), QStringLiteral("E%1").arg(streams[2])}));
    // Nothing more arrives later, and nothing is left to play.
    QTest::qWait(50);
    EXPECT_EQ(log.ends(), 3);
    // Skipped in the destroyed-output case, where output is null.
    if (output) EXPECT_FALSE(output->isPlaying());
  }
}

TEST(SpeechEvents, SpeechGivenToAStoppedOutputEndsAtOnce) {
  SpeakingVoice s(CaptureOutput::Pace::Instant);
  // Stopped before any speech, so every item given from here on is refused with an unfinished end.
  s.output.stop();
  const int stream = s.voice.Speak("The caller has gone.", Voice::SVSFDefault);
  ASSERT_GT(stream, 0);
  ASSERT_TRUE(waitUntil([&] { return s.log.ends() == 1; }));
  // An end with no start before it.
  EXPECT_EQ(s.log.entries, QStringList({QStringLiteral("E%1").arg(stream)}));
  EXPECT_EQ(s.log.endPositions.value(stream), 0);
}

TEST(SpeechEvents, TwoVoicesAtOnceEachHearOnlyTheirOwnStreams) {
  // Instant pace on both outputs, so each completes everything it is given.
  SpeakingVoice one(CaptureOutput::Pace::Instant);
  SpeakingVoice two(CaptureOutput::Pace::Instant);
  QVector<int> ofOne, ofTwo;
  for (int i = 0; i < 3; ++i) {
    ofOne << one.voice.Speak(QStringLiteral("Line one, prompt %1.").arg(i), Voice::SVSFlagsAsync);
    ofTwo << two.voice.Speak(QStringLiteral("Line two, prompt %1, which is longer.").arg(i),
                             Voice::SVSFlagsAsync);
  }
  // Voice two also gets a file, giving it four streams to voice one's three.
  ofTwo << two.voice.SpeakStream(toneFile("two.wav", 400), Voice::SVSFlagsAsync);
  ASSERT_TRUE(waitUntil([&] { return one.log.ends() == 3 && two.log.ends() == 4; }));
  EXPECT_EQ(one.log.entries, expectedInOrder(ofOne));
  EXPECT_EQ(two.log.entries, expectedInOrder(ofTwo));
  // Each output got exactly the audio of its own voice's streams.
  EXPECT_EQ(one.output.completedBytes(), one.log.endedBytes());
  EXPECT_EQ(two.output.completedBytes(), two.log.endedBytes());
  // 400 frames times 2 bytes = 800.
  EXPECT_EQ(two.log.endPositions.value(ofTwo.last()), 400 * 2);
}

TEST(SpeechEvents, ALongTextHoldsAnotherVoiceUpByOneSentenceAtMost) {
  SpeakingVoice talker(CaptureOutput::Pace::Instant);
  SpeakingVoice other(CaptureOutput::Pace::Instant);
  int talkerItemsWhenOtherArrived = -1;
  // Records the talker's item count at the other voice's first item only; later items leave it
  // alone because it is no longer negative.
  other.output.onEnqueue = [&] {
    if (talkerItemsWhenOtherArrived < 0) talkerItemsWhenOtherArrived = talker.output.enqueuedCount;
  };
  // A short first sentence followed by twelve long ones, so the talker's text reaches its output
  // as many items.
  talker.voice.Speak(
      QString("Hello. ") + QString("This sentence goes on for quite a while. ").repeated(12),
      Voice::SVSFlagsAsync);
  other.voice.Speak("Press one.", Voice::SVSFlagsAsync);
  ASSERT_TRUE(waitUntil([&] { return talker.log.ends() == 1 && other.log.ends() == 1; }));
  // The other voice's prompt came after the talker's first sentence, not its last.
  EXPECT_LT(talkerItemsWhenOtherArrived, talker.output.enqueuedCount / 2);
}

TEST(SpeechEvents, AVoiceReleasedWhileSpeakingLeavesTheOthersSpeaking) {
  CaptureOutput output;
  {
    Voice leaving;
    leaving.setOutput(&output);
    leaving.Speak(QString("A long goodbye that is cut off. ").repeated(10), Voice::SVSFlagsAsync);
  }
  SpeakingVoice staying(CaptureOutput::Pace::Instant);
  const int stream = staying.voice.Speak("Still here.", Voice::SVSFlagsAsync);
  ASSERT_TRUE(waitUntil([&] { return staying.log.ends() == 1; }));
  EXPECT_EQ(staying.log.entries, expectedInOrder({stream}));
  // The output outlives the released voice, yet none of that voice's audio reached it.
  EXPECT_EQ(output.enqueuedCount, 0);
}

TEST(SpeechEvents, AnOutputGoneMidStreamEndsThatStream) {
  auto output = std::make_unique<CaptureOutput>(CaptureOutput::Pace::Manual);
  Voice voice;
  voice.setOutput(output.get());
  EventLog log(voice);
  const int playing = voice.Speak("Playing when the call ends.", Voice::SVSFlagsAsync);
  const int queued = voice.Speak("Queued when the call ends.", Voice::SVSFlagsAsync);
  ASSERT_TRUE(waitUntil([&] { return !log.entries.isEmpty(); }));
  // The ends are checked straight after the reset, with no wait, so destroying the output must
  // report them at once.
  output.reset();
  EXPECT_EQ(log.entries,
            expectedInOrder({playing}) + QStringList({QStringLiteral("E%1").arg(queued)}));
  // The voice lets go of a destroyed output, and later Speak calls return 0.
  EXPECT_EQ(voice.output(), nullptr);
  EXPECT_EQ(voice.Speak("No output now.", Voice::SVSFlagsAsync), 0);
}
