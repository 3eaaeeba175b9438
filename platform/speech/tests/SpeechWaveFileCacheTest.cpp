#include <gtest/gtest.h>
#include <sndfile.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>

#include "CaptureOutput.h"
#include "SpeechTestSupport.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/speech/Voice.h"
#include "platform/speech/WaveFileCache.h"
#include "platform/speech/WaveFileReader.h"
#include "tests/support/TestEnvironment.h"

using speech::Voice;
using speech::WaveFileCache;
using speechtest::waitUntil;

namespace {

constexpr int kToneFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

QString pathFor(const QString& name) { return QDir(testenv::scratchFolder()).filePath(name); }

QVector<qint16> decodedDirectly(const QString& path) {
  speech::WaveFileReader reader(path);
  QVector<qint16> samples;
  EXPECT_TRUE(reader.read(samples)) << reader.errorString().toStdString();
  return samples;
}

WaveFileCache::Samples readOrFail(WaveFileCache& cache, const QString& path) {
  QString error;
  auto samples = cache.read(path, &error);
  EXPECT_TRUE(samples) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  return samples;
}

// Sets the file's modification time to a given second, as an editor saving
// it again later would.
void setModified(const QString& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

TEST(SpeechWaveFileCache, CallsPlayingAFileShareOneDecodedCopyUntilTheLastLetsGo) {
  const QString path = pathFor(QStringLiteral("shared.wav"));
  speechtest::writeTone(path, kToneFormat, 22050, 2, 22050);
  WaveFileCache cache;

  auto first = readOrFail(cache, path);
  auto second = readOrFail(cache, path);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(*first, decodedDirectly(path));  // the same audio as decoding it alone

  const std::weak_ptr<const QVector<qint16>> watch = first;
  first.reset();
  auto third = readOrFail(cache, path);
  EXPECT_EQ(third.get(), second.get()) << "released while a holder was left";
  second.reset();
  third.reset();
  EXPECT_TRUE(watch.expired()) << "the cache kept the audio after its last user";

  auto again = readOrFail(cache, path);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, decodedDirectly(path));
}

// A file edited on disk is decoded again, while a call still playing the old
// version keeps hearing it whole.
TEST(SpeechWaveFileCache, AChangedFileIsDecodedAgain) {
  struct Change {
    const char* name;
    std::function<void(const QString& path)> apply;
  };
  const Change changes[] = {
      {"rewritten longer",
       [](const QString& path) { speechtest::writeTone(path, kToneFormat, 8000, 1, 8000, 0.25); }},
      {"same size, later time",
       [](const QString& path) {
         speechtest::writeTone(path, kToneFormat, 8000, 1, 4000, 0.25);
         setModified(path, 2000000000);
       }},
      {"replaced by another file of the same size and time",
       [](const QString& path) {
         const QString other = path + QStringLiteral(".new");
         speechtest::writeTone(other, kToneFormat, 8000, 1, 4000, 0.25);
         setModified(other, 1500000000);
         ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                            QFile::encodeName(path).constData()),
                   0);
       }},
  };
  int number = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const QString path = pathFor(QStringLiteral("changed-%1.wav").arg(++number));
    speechtest::writeTone(path, kToneFormat, 8000, 1, 4000, 0.5);
    setModified(path, 1500000000);
    WaveFileCache cache;
    auto before = readOrFail(cache, path);
    ASSERT_TRUE(before);
    const QVector<qint16> original = *before;

    change.apply(path);
    auto after = readOrFail(cache, path);
    ASSERT_TRUE(after);
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(*after, decodedDirectly(path));
    EXPECT_NEAR(speechtest::rms(*after) / 32768.0, 0.177, 0.02);  // the new, quieter tone
    EXPECT_EQ(*before, original);
    EXPECT_EQ(readOrFail(cache, path).get(), after.get());  // the new version is shared in turn
  }
}

TEST(SpeechWaveFileCache, AMissingOrMalformedFileIsAnErrorAndNothingIsKept) {
  const QString path = pathFor(QStringLiteral("comes-and-goes.wav"));
  QFile::remove(path);
  WaveFileCache cache;
  QString error;
  EXPECT_FALSE(cache.read(path, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("no such file"))) << error.toStdString();
  error.clear();
  EXPECT_FALSE(cache.check(path, &error));
  EXPECT_FALSE(error.isEmpty());

  // Not audio: refused, and refused again rather than remembered as audio.
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    error.clear();
    EXPECT_FALSE(cache.read(path, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot read wave file"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(cache.check(path, &error));
  }

  // Made good, it plays; deleted while a call still holds its audio, it is
  // missing for the next call all the same.
  speechtest::writeTone(path, kToneFormat, 8000, 1, 800);
  auto held = readOrFail(cache, path);
  ASSERT_TRUE(held);
  EXPECT_TRUE(cache.check(path, &error)) << error.toStdString();
  ASSERT_TRUE(QFile::remove(path));
  error.clear();
  EXPECT_FALSE(cache.check(path, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("no such file"))) << error.toStdString();
  error.clear();
  EXPECT_FALSE(cache.read(path, &error));
  EXPECT_EQ(held->size(), 800);
}

// Through the voices, as calls play prompts: the playouts of two calls hold
// the very same samples, a quieter call's volume is applied to a copy of its
// own, and a file played again after every call let it go is read afresh.
TEST(SpeechWaveFileCache, VoicesPlayingOneFileShareItsAudio) {
  const QString path = pathFor(QStringLiteral("prompt.wav"));
  speechtest::writeTone(path, kToneFormat, 16000, 1, 16000);
  struct Call {
    CaptureOutput output{CaptureOutput::Pace::Manual};
    Voice voice;
    Call(int volume) {
      voice.setOutput(&output);
      voice.setVolume(volume);
    }
  };
  Call loud(100), quiet(50), later(100);
  ASSERT_GT(loud.voice.SpeakStream(path, Voice::SVSFlagsAsync), 0);
  ASSERT_TRUE(waitUntil([&] { return loud.output.isPlaying(); }));
  ASSERT_GT(quiet.voice.SpeakStream(path, Voice::SVSFlagsAsync), 0);
  ASSERT_TRUE(waitUntil([&] { return quiet.output.isPlaying(); }));
  Call alongside(100);
  ASSERT_GT(alongside.voice.SpeakStream(path, Voice::SVSFlagsAsync), 0);
  ASSERT_TRUE(waitUntil([&] { return alongside.output.isPlaying(); }));
  for (Call* call : {&loud, &quiet, &alongside}) ASSERT_TRUE(call->output.finishCurrent());

  const QVector<qint16>& loudAudio = loud.output.completed.at(0);
  const QVector<qint16>& quietAudio = quiet.output.completed.at(0);
  const QVector<qint16>& alongsideAudio = alongside.output.completed.at(0);
  EXPECT_EQ(alongsideAudio.constData(), loudAudio.constData());
  EXPECT_NE(quietAudio.constData(), loudAudio.constData());
  EXPECT_NEAR(speechtest::rms(loudAudio) / 32768.0, 0.354, 0.03);
  EXPECT_NEAR(speechtest::rms(quietAudio) / 32768.0, 0.177, 0.02);
  EXPECT_EQ(loudAudio, decodedDirectly(path));

  // Every stream has ended: once the voices have let the samples go (they do
  // so on their own threads, just after the end), the file is decoded again.
  // The test still holds the old samples, so new ones cannot share their
  // address; a cache that kept the samples itself would never decode again.
  ASSERT_TRUE(waitUntil([&] { return !loud.output.isPlaying() && !alongside.output.isPlaying(); }));
  ASSERT_TRUE(waitUntil([&] {
    QString error;
    const auto samples = speech::SpeechEngine::instance().waveFiles().read(path, &error);
    return samples && samples->constData() != loudAudio.constData();
  }));
  ASSERT_GT(later.voice.SpeakStream(path, Voice::SVSFlagsAsync), 0);
  ASSERT_TRUE(waitUntil([&] { return later.output.isPlaying(); }));
  ASSERT_TRUE(later.output.finishCurrent());
  EXPECT_NE(later.output.completed.at(0).constData(), loudAudio.constData());
  EXPECT_EQ(later.output.completed.at(0), loudAudio);
}
