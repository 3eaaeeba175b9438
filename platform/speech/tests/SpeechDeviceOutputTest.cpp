/*
 * Checks DeviceOutput on a machine without a sound device: open() fails with the reason "no sound
 * device", and speech given to the unopened output still ends, so nobody waiting on it is held. On
 * a machine with a device both tests are skipped.
 */
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>

#include "SpeechTestSupport.h"
#include "platform/speech/device/DeviceOutput.h"
#include "platform/speech/Voice.h"

using speech::DeviceOutput;
using speech::Voice;

TEST(SpeechDeviceOutput, ReportsNoSoundDeviceWhereThereIsNone) {
  if (!QMediaDevices::defaultAudioOutput().isNull())
    GTEST_SKIP() << "this machine has a sound device";
  DeviceOutput output;
  EXPECT_FALSE(output.open());
  EXPECT_FALSE(output.isOpen());
  EXPECT_EQ(output.errorString(), QStringLiteral("no sound device"));
}

TEST(SpeechDeviceOutput, SpeechIntoAnUnopenedDeviceStillEnds) {
  // A preview into a machine without sound must not leave anyone waiting.
  DeviceOutput output;
  // Its result is not asserted; isOpen() below decides whether the test applies.
  output.open();
  if (output.isOpen()) GTEST_SKIP() << "this machine has a sound device";
  Voice voice;
  voice.setOutput(&output);
  speechtest::EventLog log(voice);
  const int stream = voice.Speak("Preview.", Voice::SVSFlagsAsync);
  const int queued = voice.Speak("A second preview, queued behind it.", Voice::SVSFlagsAsync);
  ASSERT_GT(stream, 0);
  ASSERT_GT(queued, 0);
  ASSERT_TRUE(speechtest::waitUntil([&] { return log.ends() == 2; }));
  // The first stream's start and end come first; of the queued stream only its end is required.
  EXPECT_EQ(log.entries.first(2),
            QStringList({QStringLiteral("S%1").arg(stream), QStringLiteral("E%1").arg(stream)}));
  EXPECT_TRUE(log.entries.contains(QStringLiteral("E%1").arg(queued)));
}
