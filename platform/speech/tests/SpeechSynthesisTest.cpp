/*
 * Checks what the synthesiser produces: audio length against rate, clamping of rate and volume,
 * loudness against volume, choosing installed and unknown voices, long texts arriving as several
 * items that add up to the stream, empty texts, and how texts split into sentences.
 * speakAndCapture plays a text into a throwaway CaptureOutput and returns the joined samples.
 */
#include <gtest/gtest.h>

#include "CaptureOutput.h"
#include "SpeechTestSupport.h"
#include "platform/speech/SynthesisJob.h"
#include "platform/speech/Voice.h"
#include "platform/speech/VoiceCatalog.h"

using speech::Voice;
using speechtest::waitUntil;

namespace {

// Twelve words in two sentences, used wherever a test needs speech of a known length.
const QString kSentence =
    QStringLiteral("Thank you for calling. Please enter your account number followed by hash.");

// Speaks the text and returns what reached the output.
QVector<qint16> speakAndCapture(Voice& voice, const QString& text) {
  CaptureOutput output;
  voice.setOutput(&output);
  speechtest::EventLog log(voice);
  const int stream = voice.Speak(text, Voice::SVSFDefault);
  EXPECT_GT(stream, 0) << voice.errorString().toStdString();
  // Waits for this stream's own end entry rather than any end.
  EXPECT_TRUE(waitUntil([&] { return log.entries.contains(QStringLiteral("E%1").arg(stream)); }));
  // Unset before the capture goes out of scope, so the voice never keeps a pointer to a destroyed
  // output.
  voice.setOutput(nullptr);
  return output.completedAudio();
}

}  // namespace

TEST(SpeechSynthesis, SpeechGetsLongerAsTheRateFalls) {
  Voice voice;
  qsizetype previous = 0;
  // Ordered from fastest to slowest, so each length must exceed the one before.
  for (int rate : {10, 5, 0, -5, -10}) {
    voice.setRate(rate);
    const qsizetype length = speakAndCapture(voice, kSentence).size();
    EXPECT_GT(length, previous) << "rate " << rate;
    previous = length;
  }
  // 8 kHz audio: a sentence of twelve words at normal speed lasts seconds, not
  // a fraction of one (22 kHz audio passed on unconverted would last ~3x more).
  voice.setRate(0);
  // Samples divided by 8000 give seconds; for example, 32000 samples are 4 seconds, inside the 2
  // to 8 window.
  const double seconds = speakAndCapture(voice, kSentence).size() / 8000.0;
  EXPECT_GT(seconds, 2.0);
  EXPECT_LT(seconds, 8.0);
}

TEST(SpeechSynthesis, RatesOutsideTheRangeAreClamped) {
  Voice voice;
  // Pairs of requested and kept values: rates clamp to -10..10 and volumes (below) to 0..100,
  // while in-range values stay as given.
  for (auto [asked, kept] : {std::pair{-30, -10}, {25, 10}, {3, 3}}) {
    voice.setRate(asked);
    EXPECT_EQ(voice.Rate(), kept);
  }
  for (auto [asked, kept] : {std::pair{-5, 0}, {250, 100}, {40, 40}}) {
    voice.setVolume(asked);
    EXPECT_EQ(voice.Volume(), kept);
  }
}

TEST(SpeechSynthesis, VolumeScalesTheSpeech) {
  Voice voice;
  voice.setVolume(0);
  const QVector<qint16> silent = speakAndCapture(voice, kSentence);
  voice.setVolume(100);
  const QVector<qint16> loud = speakAndCapture(voice, kSentence);
  ASSERT_FALSE(loud.isEmpty());
  // The thresholds leave a wide gap, so small differences between renderings do not flip either
  // check.
  EXPECT_GT(speechtest::rms(loud), 500.0);
  EXPECT_LT(speechtest::rms(silent), 50.0);
}

TEST(SpeechSynthesis, EveryListedVoiceCanBeChosen) {
  // A sample across the list: the first, a middle and the last voice.
  const speech::VoiceCatalog voices = speech::VoiceCatalog::installed();
  ASSERT_GT(voices.Count(), 2);
  Voice voice;
  // Count()/2 picks the middle voice: with 5 voices the indices are 0, 2 and 4.
  for (int index : {0, voices.Count() / 2, voices.Count() - 1}) {
    voice.setVoice(voices.Item(index));
    EXPECT_EQ(voice.currentVoice(), voices.Item(index));
    // 1600 samples is 0.2 seconds at 8000 Hz, a floor for three spoken words.
    EXPECT_GT(speakAndCapture(voice, QStringLiteral("one two three")).size(), 1600)
        << voices.Item(index).identifier().toStdString();
  }
}

TEST(SpeechSynthesis, AnUnknownVoiceFallsBackToTheDefault) {
  Voice voice;
  // No installed voice matches this token; speech must still come out, longer than one second
  // (8000 samples).
  voice.setVoice(speech::VoiceToken("mb-en1", "missing", "en"));
  EXPECT_GT(speakAndCapture(voice, kSentence).size(), 8000);
  // An empty token takes the same fallback.
  voice.setVoice({});
  EXPECT_GT(speakAndCapture(voice, kSentence).size(), 8000);
}

TEST(SpeechSynthesis, LongTextsArriveInPiecesThatJoinUp) {
  // The first words play while the rest is synthesised; nothing is lost or
  // repeated at the joins: the pieces add up to the whole stream.
  Voice voice;
  CaptureOutput output;
  voice.setOutput(&output);
  speechtest::EventLog log(voice);
  const int stream = voice.Speak(kSentence.repeated(6), Voice::SVSFlagsAsync);
  ASSERT_TRUE(waitUntil([&] { return log.ends() == 1; }));
  // More than two items shows the text reached the output in pieces.
  EXPECT_GT(output.completed.size(), 2);
  EXPECT_EQ(output.completedBytes(), log.endPositions.value(stream));
  // Six copies of a sentence pair that lasts over 2 seconds: 6 times 2 s times 8000 Hz = 96000
  // samples.
  EXPECT_GT(output.completedAudio().size(), 6 * 2 * 8000);
}

TEST(SpeechSynthesis, AnEmptyTextIsAStreamWithoutAudio) {
  Voice voice;
  // A null string and an all-blank string both end with no samples.
  for (const QString& text : {QString(), QStringLiteral("   ")})
    EXPECT_TRUE(speakAndCapture(voice, text).isEmpty());
}

TEST(SpeechSynthesis, TextsAreSynthesisedSentenceBySentence) {
  // Each sentence after the first keeps its leading blanks, trailing blanks are dropped, and a
  // decimal point does not end a sentence.
  const std::pair<QString, QStringList> cases[] = {
      {"Hello. World", {"Hello.", " World"}},
      {"It costs 3.50 dollars.", {"It costs 3.50 dollars."}},
      {"Wait!  Now? Yes.", {"Wait!", "  Now?", " Yes."}},
      {"Trailing blank. ", {"Trailing blank."}},
      {"   ", {}},
      {"", {}},
  };
  for (const auto& [text, sentences] : cases)
    EXPECT_EQ(speech::SynthesisJob::sentencesOf(text), sentences) << text.toStdString();
}

TEST(SpeechSynthesis, SpeakingWithoutAnOutputFailsWithAReason) {
  Voice voice;
  // With no output set, Speak returns 0 and leaves a reason in errorString.
  EXPECT_EQ(voice.Speak(kSentence, Voice::SVSFlagsAsync), 0);
  EXPECT_FALSE(voice.errorString().isEmpty());
}
