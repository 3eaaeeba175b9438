#include <gtest/gtest.h>

#include <QObject>
#include <cmath>
#include <memory>

#include "CaptureOutput.h"
#include "SpeechTestSupport.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/speech/SpeechRequest.h"
#include "platform/speech/SynthesisJob.h"
#include "platform/speech/Voice.h"

using speech::SpeechEngine;
using speech::SpeechRequest;
using speech::Voice;
using speechtest::waitUntil;

namespace {

// Several minutes of speech: far more than may be queued at once, and
// longer than the cache keeps.
QString longText(int sentences = 60) {
  QString text;
  for (int i = 1; i <= sentences; ++i)
    text += QStringLiteral("This is sentence number %1 of a very long prompt. ").arg(i);
  return text;
}

// The synthesiser's voice carries a little state from one text to the next,
// so the same text comes out a few samples longer or shorter each time.
bool aboutAsLong(const QVector<qint16>& audio, const QVector<qint16>& reference) {
  return std::abs(audio.size() - reference.size()) < reference.size() / 50;
}

// A playout that plays only when the test says so, counting what it holds.
class SlowOutput : public CaptureOutput {
 public:
  SlowOutput() : CaptureOutput(Pace::Manual) {}
  ItemId enqueue(QVector<qint16> samples) override {
    enqueuedSamples += samples.size();
    return CaptureOutput::enqueue(std::move(samples));
  }
  qint64 queuedSamples() const {
    qint64 played = 0;
    for (const auto& item : completed) played += item.size();
    return enqueuedSamples - played;
  }
  qint64 enqueuedSamples = 0;
};

// A text rendered straight from the engine, as a caller that does not pace it.
struct Rendering {
  QVector<qint16> audio;
  int pieces = 0;
  bool done = false;
};

std::shared_ptr<SpeechRequest> requestFor(const QString& text, QObject* receiver,
                                          std::shared_ptr<Rendering> rendering) {
  const Voice voice;
  return SpeechRequest::text(text, voice.currentVoice().identifier(), Voice::wordsPerMinute(0),
                             Voice::kMaxVolume, receiver,
                             [rendering](QVector<qint16> samples, QString, bool last) {
                               rendering->audio += samples;
                               ++rendering->pieces;
                               rendering->done = last;
                             });
}

std::shared_ptr<Rendering> render(const QString& text) {
  QObject receiver;
  auto rendering = std::make_shared<Rendering>();
  SpeechEngine::instance().submit(requestFor(text, &receiver, rendering));
  EXPECT_TRUE(waitUntil([&] { return rendering->done; }));
  return rendering;
}

// Speaks texts one after another on a voice of its own; each is rendered
// only once the speech thread has given every other text a turn, so a long
// text that is not held back gets at least one more sentence out per probe.
void probeTheSpeechThread(int times) {
  Voice voice;
  CaptureOutput output;
  voice.setOutput(&output);
  speechtest::EventLog log(voice);
  for (int i = 1; i <= times; ++i) {
    voice.Speak(QStringLiteral("Probe %1.").arg(i), Voice::SVSFlagsAsync);
    ASSERT_TRUE(waitUntil([&] { return log.ends() == i; }));
  }
}

}  // namespace

TEST(SpeechPacing, ALongTextIsQueuedAFewSecondsAheadAndPlaysWhole) {
  const QString text = longText();
  const QVector<qint16> expected = render(text)->audio;
  ASSERT_GT(expected.size(), 120 * 8000);

  Voice voice;
  SlowOutput output;
  voice.setOutput(&output);
  speechtest::EventLog log(voice);
  const int stream = voice.Speak(text, Voice::SVSFlagsAsync);
  ASSERT_GT(stream, 0);
  // Nothing plays yet: an unpaced synthesis would queue many more sentences
  // meanwhile, one at least per probe.
  ASSERT_TRUE(waitUntil([&] { return output.queuedSamples() >= SpeechRequest::kSamplesAhead; }));
  probeTheSpeechThread(15);

  // The bound, plus what one sentence and one piece in flight may add.
  const qint64 bound = SpeechRequest::kSamplesAhead + 10 * 8000;
  qint64 mostQueued = 0;
  while (log.ends() == 0) {
    ASSERT_TRUE(waitUntil([&] { return output.isPlaying() || log.ends() > 0; }));
    mostQueued = std::max(mostQueued, output.queuedSamples());
    output.finishCurrent();
  }
  EXPECT_LE(mostQueued, bound);
  EXPECT_GE(mostQueued, SpeechRequest::kSamplesAhead);
  // All of the text played, every sample the stream counted.
  EXPECT_TRUE(aboutAsLong(output.completedAudio(), expected));
  EXPECT_EQ(log.endPositions.value(stream), output.completedBytes());
}

TEST(SpeechPacing, ATextWaitingForPlaybackHoldsUpNoOtherAndGoesWhenCancelled) {
  QObject receiver;
  auto rendering = std::make_shared<Rendering>();
  auto request = requestFor(longText(), &receiver, rendering);
  request->paceByPlayback();
  const std::weak_ptr<SpeechRequest> watched = request;
  SpeechEngine::instance().submit(request);
  ASSERT_TRUE(waitUntil([&] { return rendering->audio.size() >= SpeechRequest::kSamplesAhead; }));
  // Its playback never comes; other voices still speak meanwhile.
  probeTheSpeechThread(5);
  EXPECT_FALSE(rendering->done);
  EXPECT_LE(rendering->audio.size(), SpeechRequest::kSamplesAhead + 10 * 8000);

  request->cancel();
  request.reset();
  // The engine lets go of it at once, not when the text would have ended.
  EXPECT_TRUE(waitUntil([&] { return watched.expired(); }));
  EXPECT_FALSE(rendering->done);
}

TEST(SpeechPacing, PlaybackReleasesAWaitingText) {
  QObject receiver;
  auto rendering = std::make_shared<Rendering>();
  auto request = requestFor(longText(20), &receiver, rendering);
  request->paceByPlayback();
  SpeechEngine::instance().submit(request);
  qint64 reported = 0;
  // Reports each piece played as soon as it arrives, like a fast output.
  ASSERT_TRUE(waitUntil([&] {
    request->played(rendering->audio.size() - reported);
    reported = rendering->audio.size();
    return rendering->done;
  }));
  EXPECT_TRUE(aboutAsLong(rendering->audio, render(longText(20))->audio));
}

TEST(SpeechPacing, AShutdownWhileATextWaitsForPlaybackEndsAtOnce) {
  // The receiver outlives the test: the engine, ended as the program
  // exits, must let go of the waiting text without delivering more of it.
  auto* receiver = new QObject;
  auto rendering = std::make_shared<Rendering>();
  auto request = requestFor(longText(), receiver, rendering);
  request->paceByPlayback();
  SpeechEngine::instance().submit(request);
  ASSERT_TRUE(waitUntil([&] { return rendering->audio.size() >= SpeechRequest::kSamplesAhead; }));
}

TEST(SpeechPacing, OnlyTextsOfShortAudioAreCached) {
  const QString shortText =
      QStringLiteral("Thank you for calling. Please enter your account number followed by hash.");
  const QString text = longText(40);
  const auto firstShort = render(shortText);
  const auto firstLong = render(text);
  ASSERT_GT(firstShort->pieces, 1);
  ASSERT_GT(firstLong->audio.size(), speech::SynthesisJob::kMostCachedSamples);

  // From the cache: the whole audio at once.
  const auto againShort = render(shortText);
  EXPECT_EQ(againShort->pieces, 1);
  EXPECT_EQ(againShort->audio, firstShort->audio);
  // Synthesised anew, piece by piece, to the same audio.
  const auto againLong = render(text);
  EXPECT_GT(againLong->pieces, 1);
  EXPECT_TRUE(aboutAsLong(againLong->audio, firstLong->audio));
}
