/*
 * Checks the installed voice list: that listing it through VoiceCatalog and through a Voice gives
 * the same voices in the same order with an English one first, that every description is
 * non-empty, trimmed, starts with a letter and is unique, and that out-of-range positions give a
 * null voice.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "platform/speech/Voice.h"
#include "platform/speech/VoiceCatalog.h"

using speech::VoiceCatalog;

TEST(SpeechVoiceCatalog, ListsVoicesInOneStableOrderLedByEnglish) {
  const VoiceCatalog first = VoiceCatalog::installed();
  // Listed a second time through a Voice, the voices must come out position by position as
  // installed() gives them.
  const VoiceCatalog second = speech::Voice().GetVoices();
  ASSERT_GT(first.Count(), 0);
  ASSERT_EQ(first.Count(), second.Count());
  for (int i = 0; i < first.Count(); ++i) EXPECT_EQ(first.Item(i), second.Item(i)) << i;
  // The setting's default position, 0, speaks English.
  EXPECT_TRUE(first.Item(0).language().startsWith("en")) << first.Item(0).language().toStdString();
}

TEST(SpeechVoiceCatalog, DescriptionsAreReadableAndDistinct) {
  const VoiceCatalog voices = VoiceCatalog::installed();
  QSet<QString> seen;
  for (int i = 0; i < voices.Count(); ++i) {
    const QString description = voices.Item(i).GetDescription();
    EXPECT_FALSE(description.isEmpty()) << i;
    EXPECT_EQ(description, description.trimmed()) << description.toStdString();
    EXPECT_TRUE(description.at(0).isLetter()) << description.toStdString();
    EXPECT_FALSE(seen.contains(description)) << description.toStdString();
    seen.insert(description);
  }
}

TEST(SpeechVoiceCatalog, PositionsOutsideTheListGiveNoVoice) {
  const VoiceCatalog voices = VoiceCatalog::installed();
  // Covers -1, exactly one past the end, and further past it.
  for (int index : {-1, voices.Count(), voices.Count() + 5})
    EXPECT_TRUE(voices.Item(index).isNull());
}
