// Writes the sample prompt set a script can speak numbers and dates with:
// one 8 kHz mono wave file per number word and month, spoken by the speech
// layer's first English voice. Run at build time into the application
// folder's prompts/en; with --beep it writes the default beep instead.
//
//   sample_prompt_generator <folder>
//   sample_prompt_generator --beep <file>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QVector>
#include <cmath>
#include <cstdio>
#include <utility>

#include <sndfile.h>

#include "platform/speech/SpeechEngine.h"
#include "platform/speech/SpeechRequest.h"
#include "platform/speech/Voice.h"

namespace {

constexpr int kRate = 8000;

// File name (without ".wav") and the words spoken.
const std::pair<const char*, const char*> kPrompts[] = {
    {"0", "zero"},
    {"1", "one"},
    {"2", "two"},
    {"3", "three"},
    {"4", "four"},
    {"5", "five"},
    {"6", "six"},
    {"7", "seven"},
    {"8", "eight"},
    {"9", "nine"},
    {"10", "ten"},
    {"11", "eleven"},
    {"12", "twelve"},
    {"13", "thirteen"},
    {"14", "fourteen"},
    {"15", "fifteen"},
    {"16", "sixteen"},
    {"17", "seventeen"},
    {"18", "eighteen"},
    {"19", "nineteen"},
    {"20", "twenty"},
    {"30", "thirty"},
    {"40", "forty"},
    {"50", "fifty"},
    {"60", "sixty"},
    {"70", "seventy"},
    {"80", "eighty"},
    {"90", "ninety"},
    {"100", "hundred"},
    {"1000", "thousand"},
    {"1000000", "million"},
    {"1000000000", "billion"},
    {"january", "January"},
    {"february", "February"},
    {"march", "March"},
    {"april", "April"},
    {"may", "May"},
    {"june", "June"},
    {"july", "July"},
    {"august", "August"},
    {"september", "September"},
    {"october", "October"},
    {"november", "November"},
    {"december", "December"},
};

// A 16-bit PCM wave file, 8 kHz mono, written by libsndfile under a
// temporary name and renamed, so an interrupted build never leaves half a
// prompt under a prompt's name.
bool writeWave(const QString& path, const QVector<qint16>& samples) {
  const QString partial = path + QStringLiteral(".part");
  SF_INFO format{};
  format.samplerate = kRate;
  format.channels = 1;
  format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(QFile::encodeName(partial).constData(), SFM_WRITE, &format);
  if (!file) return false;
  const bool written = sf_write_short(file, samples.constData(), samples.size()) == samples.size();
  if (sf_close(file) != 0 || !written) {
    QFile::remove(partial);
    return false;
  }
  QFile::remove(path);
  return QFile::rename(partial, path);
}

// Cuts the synthesiser's silence before and after the word, keeping 20 ms,
// so that prompts strung together sound like one number.
QVector<qint16> trimmed(const QVector<qint16>& samples) {
  constexpr int kQuiet = 300;
  constexpr qsizetype kMargin = kRate / 50;
  qsizetype first = 0, last = samples.size();
  while (first < last && std::abs(samples[first]) < kQuiet) ++first;
  while (last > first && std::abs(samples[last - 1]) < kQuiet) --last;
  first = qMax<qsizetype>(0, first - kMargin);
  last = qMin(samples.size(), last + kMargin);
  return samples.mid(first, last - first);
}

// A 1 kHz tone of 250 ms, faded in and out over 10 ms.
QVector<qint16> beep() {
  constexpr int kLength = kRate / 4;
  constexpr int kFade = kRate / 100;
  const double pi = std::acos(-1.0);
  QVector<qint16> samples(kLength);
  for (int i = 0; i < kLength; ++i) {
    const double fade = std::min({1.0, double(i) / kFade, double(kLength - 1 - i) / kFade});
    samples[i] =
        static_cast<qint16>(std::lround(12000 * fade * std::sin(2 * pi * 1000 * i / kRate)));
  }
  return samples;
}

QString englishVoice() {
  const QVector<speech::VoiceToken> voices = speech::SpeechEngine::instance().voices();
  for (const QString& wanted : {QStringLiteral("en-US"), QStringLiteral("en")})
    for (const speech::VoiceToken& voice : voices)
      if (voice.identifier().endsWith(QLatin1Char('/') + wanted, Qt::CaseInsensitive))
        return voice.identifier();
  return voices.isEmpty() ? QString() : voices.first().identifier();
}

// Synthesises one text; empty on failure.
QVector<qint16> speak(const QString& text, const QString& voice, QObject* receiver) {
  QVector<qint16> audio;
  bool failed = false;
  QEventLoop loop;
  auto request = speech::SpeechRequest::text(
      text, voice, speech::Voice::wordsPerMinute(0), speech::Voice::kMaxVolume, receiver,
      [&](QVector<qint16> samples, QString error, bool last) {
        audio += samples;
        failed = failed || !error.isEmpty();
        if (last) loop.quit();
      });
  speech::SpeechEngine::instance().submit(request);
  loop.exec();
  return failed ? QVector<qint16>() : audio;
}

int fail(const QString& message) {
  std::fprintf(stderr, "sample_prompt_generator: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("--beep"))
    return writeWave(args[1], beep()) ? 0 : fail(QStringLiteral("cannot write ") + args[1]);
  if (args.size() != 1) return fail(QStringLiteral("usage: <folder> | --beep <file>"));

  const QDir folder(args[0]);
  if (!QDir().mkpath(folder.path())) return fail(QStringLiteral("cannot create ") + args[0]);
  const QString startError = speech::SpeechEngine::instance().startError();
  if (!startError.isEmpty()) return fail(startError);
  const QString voice = englishVoice();
  QObject receiver;
  for (const auto& [name, words] : kPrompts) {
    const QVector<qint16> audio = trimmed(speak(QString::fromLatin1(words), voice, &receiver));
    const QString path = folder.filePath(QLatin1String(name) + QStringLiteral(".wav"));
    if (audio.isEmpty() || !writeWave(path, audio))
      return fail(QStringLiteral("cannot write ") + path);
  }
  return 0;
}
