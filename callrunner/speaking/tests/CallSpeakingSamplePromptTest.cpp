#include <gtest/gtest.h>

#include <QStringList>
#include <QVector>

#include "lineconf/PathResolver.h"
#include "platform/speech/WaveFileReader.h"

namespace {

// Each prompt a script's prompt set may name, as it names it.
QStringList samplePromptSet() {
  QStringList paths;
  for (const char* number :
       {"0",  "1",  "2",  "3",  "4",  "5",  "6",   "7",    "8",       "9",         "10",
        "11", "12", "13", "14", "15", "16", "17",  "18",   "19",      "20",        "30",
        "40", "50", "60", "70", "80", "90", "100", "1000", "1000000", "1000000000"})
    paths << QStringLiteral("prompts\\en\\%1.wav").arg(QLatin1String(number));
  for (const char* month : {"January", "February", "March", "April", "May", "June", "July",
                            "August", "September", "October", "November", "December"})
    paths << QStringLiteral("prompts\\en\\%1.wav").arg(QLatin1String(month));
  return paths;
}

QVector<qint16> readPrompt(const QString& storedPath) {
  speech::WaveFileReader reader(
      lineconf::PathResolver::resolve(storedPath, QStringLiteral(IVR_APP_DIR)));
  QVector<qint16> samples;
  EXPECT_TRUE(reader.read(samples))
      << storedPath.toStdString() << ": " << reader.errorString().toStdString();
  return samples;
}

}  // namespace

TEST(CallSpeakingSamplePrompts, EveryNumberAndMonthHasASpokenPrompt) {
  for (const QString& path : samplePromptSet()) {
    const QVector<qint16> samples = readPrompt(path);
    // A spoken word: between a tenth of a second and two seconds, not silent.
    EXPECT_GT(samples.size(), 800) << path.toStdString();
    EXPECT_LT(samples.size(), 16000) << path.toStdString();
    qint16 loudest = 0;
    for (const qint16 sample : samples) loudest = qMax<qint16>(loudest, qAbs(sample));
    EXPECT_GT(loudest, 1000) << path.toStdString();
  }
}

TEST(CallSpeakingSamplePrompts, DefaultBeepIsAShortTone) {
  // The call server's default beep, written as the Parts write it.
  const QVector<qint16> samples = readPrompt(QStringLiteral("greeting\\beep.wav"));
  EXPECT_EQ(samples.size(), 2000);
  // 1 kHz at 8 kHz: the sign changes twice every 8 samples.
  int crossings = 0;
  for (qsizetype i = 200; i < 1800; ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  EXPECT_NEAR(crossings, 400, 4);
}
