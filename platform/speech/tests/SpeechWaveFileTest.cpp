/*
 * Checks audio file playback. Each encoding in kEncodings is written as a tone, then read by
 * WaveFileReader, which must give 8 kHz mono of the rounded-up length at the tone's level. The
 * same file is also played through a Voice at volume 50, which must halve the level and raise one
 * start and one end event. Further tests check the rate converter's output length, that unreadable
 * files fail with a reason and leave the voice working, and that files with false headers are
 * either read within bounds or refused.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "CaptureOutput.h"
#include "SpeechTestSupport.h"
#include "platform/speech/SampleRateConverter.h"
#include "platform/speech/Voice.h"
#include "platform/speech/WaveFileReader.h"
#include "tests/support/TestEnvironment.h"

using speech::Voice;
using speech::WaveFileReader;
using speechtest::waitUntil;

namespace {

struct Encoding {
  const char* name;
  int format;
  int rate;
  int channels;
  qint64 frames;
};

// Most frame counts are not whole multiples of the rate ratio (11025 + 7, 16001, 22050 * 2 + 1),
// so the expected length needs rounding up. The 6 kHz case is below the 8 kHz output rate.
const Encoding kEncodings[] = {
    {"pcm16_44k_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100 * 3 / 2},
    {"u8_11k_mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 11025, 1, 11025 + 7},
    {"ulaw_8k_mono", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, 12345},
    {"alaw_16k_mono", SF_FORMAT_WAV | SF_FORMAT_ALAW, 16000, 1, 16001},
    {"pcm16_22k_mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 22050 * 2 + 1},
    {"float_48k_stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 4800},
    {"pcm16_6k_mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6000, 1, 3001},
};

class SpeechWaveFile : public ::testing::TestWithParam<Encoding> {};

QString pathFor(const QString& name) { return QDir(testenv::scratchFolder()).filePath(name); }

}  // namespace

TEST_P(SpeechWaveFile, ReadsAs8kHzMonoOfTheRightLengthAndLevel) {
  const Encoding& e = GetParam();
  const QString path = pathFor(QStringLiteral("%1.wav").arg(e.name));
  speechtest::writeTone(path, e.format, e.rate, e.channels, e.frames);

  WaveFileReader reader(path);
  QVector<qint16> samples;
  ASSERT_TRUE(reader.read(samples)) << reader.errorString().toStdString();
  // Expected length is frames * 8000 / rate rounded up. For u8_11k_mono: 11032 * 8000 = 88256000,
  // and 88256000 / 11025 ≈ 8005.08, so 8006 samples.
  EXPECT_EQ(samples.size(), (e.frames * 8000 + e.rate - 1) / e.rate);
  // A tone of amplitude 0.5 has an RMS of 0.354 full scale: wrong scaling of
  // 8-bit or companded audio, or summing channels, would show here.
  EXPECT_NEAR(speechtest::rms(samples) / 32768.0, 0.354, 0.03);
  // The tone fills the file to both ends: conversion neither delays the start
  // nor drops the end (both would leave silence there).
  EXPECT_GT(speechtest::rms(samples.first(16)) / 32768.0, 0.1);
  // 16 samples is 2 ms at 8 kHz.
  EXPECT_GT(speechtest::rms(samples.last(16)) / 32768.0, 0.1);
}

TEST_P(SpeechWaveFile, PlaysThroughAVoiceScaledByItsVolume) {
  const Encoding& e = GetParam();
  const QString path = pathFor(QStringLiteral("voice-%1.wav").arg(e.name));
  speechtest::writeTone(path, e.format, e.rate, e.channels, e.frames);
  CaptureOutput output;
  Voice voice;
  voice.setOutput(&output);
  // Volume 50 halves the amplitude, so the expected RMS drops from 0.354 to 0.177 of full scale.
  voice.setVolume(50);
  speechtest::EventLog log(voice);
  const int stream = voice.SpeakStream(path, Voice::SVSFlagsAsync);
  ASSERT_GT(stream, 0) << voice.errorString().toStdString();
  // The audio is read only after the single end event, when the stream has fully played.
  ASSERT_TRUE(waitUntil([&] { return log.ends() == 1; }));
  EXPECT_EQ(log.entries,
            QStringList({QStringLiteral("S%1").arg(stream), QStringLiteral("E%1").arg(stream)}));
  const QVector<qint16> played = output.completedAudio();
  EXPECT_EQ(played.size(), (e.frames * 8000 + e.rate - 1) / e.rate);
  EXPECT_NEAR(speechtest::rms(played) / 32768.0, 0.177, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Encodings, SpeechWaveFile, ::testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpeechSampleRateConverter, KeepsTheExactLengthForAnyInput) {
  // Sizes sit around 32 and around the input rate. Even n = 1 must give one sample: (8000 + 22049)
  // / 22050 = 1.
  for (qsizetype n : {1, 2, 31, 32, 33, 220, 22050, 22051, 100003}) {
    const QVector<qint16> input(n, 1000);
    EXPECT_EQ(speech::SampleRateConverter::convert(input, 22050, 8000).size(),
              (n * 8000 + 22049) / 22050)
        << n;
  }
}

TEST(SpeechUnreadableFile, FailsWithAReasonRaisesNoEventsAndTheVoiceGoesOn) {
  const QString text = pathFor("notes.wav");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("this is not audio at all, just some words in a file");
  file.close();
  const QString headerOnly = pathFor("header-only.wav");
  QFile header(headerOnly);
  ASSERT_TRUE(header.open(QIODevice::WriteOnly));
  // Exactly 16 bytes: the header stops right after the fmt chunk's tag, with no format data.
  header.write("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
  header.close();
  const QString good = pathFor("good.wav");
  speechtest::writeTone(good, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800);

  CaptureOutput output;
  Voice voice;
  voice.setOutput(&output);
  speechtest::EventLog log(voice);
  for (const QString& bad :
       {pathFor("missing.wav"), text, headerOnly, testenv::scratchFolder(), QString()}) {
    // A result of 0 means refused. The error must name the path, which the empty path cannot.
    EXPECT_EQ(voice.SpeakStream(bad, Voice::SVSFlagsAsync), 0) << bad.toStdString();
    EXPECT_FALSE(voice.errorString().isEmpty()) << bad.toStdString();
    if (!bad.isEmpty()) {
      EXPECT_TRUE(voice.errorString().contains(bad)) << voice.errorString().toStdString();
    }
  }
  const int stream = voice.SpeakStream(good, Voice::SVSFlagsAsync);
  ASSERT_GT(stream, 0);
  EXPECT_TRUE(voice.errorString().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return log.ends() == 1; }));
  EXPECT_EQ(log.entries,
            QStringList({QStringLiteral("S%1").arg(stream), QStringLiteral("E%1").arg(stream)}));
  // Only the good file ever reached the output.
  EXPECT_EQ(output.enqueuedCount, 1);
}

namespace {

// Rewrites bytes of a file in place.
void patch(const QString& path, qint64 offset, const QByteArray& bytes) {
  // ReadWrite keeps the rest of the file, so only the given bytes change.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.seek(offset));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray littleEndian32(quint32 value) {
  QByteArray bytes(4, 0);
  // For example, 1 becomes the bytes 01 00 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = char((value >> (8 * i)) & 0xff);
  return bytes;
}

}  // namespace

// Headers that lie about the audio: each file is either read (as whatever
// audio it really holds) or refused with a reason, and never brings the
// program down or makes it claim memory the file does not justify.
TEST(SpeechHostileWaveFile, IsReadOrRefusedCleanly) {
  struct Case {
    const char* name;
    std::function<void(const QString&)> make;
  };
  const Case cases[] = {
      {"flac claiming 2^36 frames",
       [](const QString& path) {
         speechtest::writeTone(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1, 800);
         // STREAMINFO's 36-bit sample count: the low nibble of byte 21 and bytes 22-25.
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         QByteArray head = file.read(26);
         file.close();
         // Keeps the byte's high nibble for the field that shares it. With the four 0xff bytes
         // after it, the count reaches 2^36 - 1.
         head[21] = char(head[21] | 0x0f);
         patch(path, 21, QByteArray(1, head[21]) + QByteArray(4, char(0xff)));
       }},
      {"wav at 1 Hz",
       [](const QString& path) {
         speechtest::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800);
         // Offset 24 is where a plain WAV header holds the sample rate.
         patch(path, 24, littleEndian32(1));
       }},
      {"wav at 2^31-1 Hz",
       [](const QString& path) {
         speechtest::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800);
         patch(path, 24, littleEndian32(0x7fffffff));
       }},
      {"wav whose data chunk claims 4 GB",
       [](const QString& path) {
         speechtest::writeTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800);
         // Offset 40 is where a plain WAV header holds the data chunk's size.
         patch(path, 40, littleEndian32(0xfffffff0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // &c - cases is the case's index, giving hostile-0.wav and so on.
    const QString path = pathFor(QStringLiteral("hostile-%1.wav").arg(&c - cases));
    c.make(path);
    WaveFileReader reader(path);
    QVector<qint16> samples;
    if (reader.read(samples)) {
      // The bound is the 1 Hz case converted: 800 frames at 1 Hz become 800 * 8000 = 6400000
      // samples at 8 kHz.
      EXPECT_LE(samples.size(), 800 * 8000);
    } else {
      // A refusal must name the file in its reason.
      EXPECT_TRUE(reader.errorString().contains(path)) << reader.errorString().toStdString();
    }
  }
}
