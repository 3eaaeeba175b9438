#include "SpeechEngine.h"

#include <espeak-ng/speak_lib.h>

#include <QDebug>
#include <algorithm>

#include "SampleRateConverter.h"
#include "SpeechRequest.h"
#include "WaveFileReader.h"

namespace speech {

namespace {

constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;  // about 35 minutes of 8 kHz speech
constexpr int kFileThreads = 2;

// The voice that leads the list and that speech falls back to.
const QString kDefaultVoice = QStringLiteral("gmw/en-US");

// Where the synthesiser's callback sends the audio of the synthesis running on
// the speech thread: converted to 8 kHz and passed on in pieces that double
// in length, so the first words play while the rest is still synthesised.
class SynthesisSink {
 public:
  SynthesisSink(SpeechRequest& request, int synthesisRate)
      : request_(request),
        converter_(synthesisRate, SpeechEngine::kOutputRate),
        nextPiece_(synthesisRate / 5) {}

  void add(const short* samples, int count) {
    pending_.append(QVector<qint16>(samples, samples + count));
    if (pending_.size() < nextPiece_) return;
    nextPiece_ = std::min(nextPiece_ * 2, kLongestPiece);
    request_.deliver(convertPending(), {}, false);
  }

  // The rest of the audio, after the synthesis.
  QVector<qint16> finish() {
    QVector<qint16> rest = convertPending();
    const QVector<qint16> tail = converter_.finish();
    rest.append(tail);
    whole_.append(tail);
    return rest;
  }

  bool isCancelled() const { return request_.isCancelled(); }
  // Everything passed on and finished, for the cache.
  const QVector<qint16>& whole() const { return whole_; }

 private:
  static constexpr qsizetype kLongestPiece = 22050 * 4;

  QVector<qint16> convertPending() {
    QVector<qint16> converted = converter_.process(pending_.constData(), pending_.size());
    pending_.clear();
    whole_.append(converted);
    return converted;
  }

  SpeechRequest& request_;
  SampleRateConverter converter_;
  QVector<qint16> pending_;
  qsizetype nextPiece_;
  QVector<qint16> whole_;
};
SynthesisSink* currentSink = nullptr;

int collectSamples(short* wave, int count, espeak_EVENT*) {
  if (!currentSink) return 1;
  if (wave && count > 0) currentSink->add(wave, count);
  return currentSink->isCancelled() ? 1 : 0;  // 1 stops the synthesis
}

QVector<VoiceToken> listVoices() {
  QVector<VoiceToken> tokens;
  // The returned array is reused by the next call: copy at once.
  for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
    const char* languages = (*voice)->languages;  // a priority byte, then the name
    tokens.append(VoiceToken(
        QString::fromUtf8((*voice)->identifier), QString::fromUtf8((*voice)->name).trimmed(),
        languages && *languages ? QString::fromUtf8(languages + 1) : QString()));
  }
  auto preferred = std::find_if(tokens.begin(), tokens.end(), [](const VoiceToken& token) {
    return token.identifier() == kDefaultVoice;
  });
  if (preferred != tokens.end()) std::rotate(tokens.begin(), preferred, preferred + 1);
  return tokens;
}

void scaleVolume(QVector<qint16>& samples, int volume) {
  if (volume >= 100) return;
  for (qint16& sample : samples) sample = static_cast<qint16>(sample * volume / 100);
}

}  // namespace

SpeechEngine& SpeechEngine::instance() {
  static SpeechEngine engine;
  return engine;
}

SpeechEngine::SpeechEngine() : cache_(kCacheBytes), started_(startedPromise_.get_future().share()) {
  filePool_.setMaxThreadCount(kFileThreads);
  thread_ = std::thread([this] { run(); });
}

SpeechEngine::~SpeechEngine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& request : queue_) request->cancel();
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
  filePool_.waitForDone();
}

QVector<VoiceToken> SpeechEngine::voices() {
  started_.wait();
  return voices_;
}

QString SpeechEngine::startError() {
  started_.wait();
  return startError_;
}

void SpeechEngine::submit(std::shared_ptr<SpeechRequest> request) {
  if (request->kind() == SpeechRequest::Kind::WaveFile) {
    filePool_.start([request] { decodeWaveFile(*request); });
    return;
  }
  if (auto samples = cache_.find(*request)) {
    request->deliver(std::move(*samples), {}, true);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(request));
  }
  wake_.notify_one();
}

void SpeechEngine::run() {
  start();
  while (auto request = next()) render(*request);
}

void SpeechEngine::start() {
  // DONT_EXIT: a missing data folder must not end the whole program.
  synthesisRate_ =
      espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (synthesisRate_ <= 0) {
    startError_ = QStringLiteral("the speech synthesiser could not start");
  } else {
    espeak_SetSynthCallback(collectSamples);
    voices_ = listVoices();
    // Loading a voice takes several milliseconds: do it now, not on the first speech.
    if (!voices_.isEmpty()) selectVoice(voices_.first().identifier());
  }
  startedPromise_.set_value();
}

std::shared_ptr<SpeechRequest> SpeechEngine::next() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
  if (stopping_) return nullptr;
  auto request = std::move(queue_.front());
  queue_.pop_front();
  return request;
}

void SpeechEngine::render(SpeechRequest& request) {
  if (request.isCancelled()) return;
  if (synthesisRate_ <= 0) return request.deliver({}, startError_, true);
  // Nothing to say is no audio, not the synthesiser's short pause.
  if (request.content().trimmed().isEmpty()) return request.deliver({}, {}, true);
  selectVoice(request.voiceIdentifier());
  espeak_SetParameter(espeakRATE, request.wordsPerMinute(), 0);
  espeak_SetParameter(espeakVOLUME, std::clamp(request.volume(), 0, 100), 0);
  const QByteArray text = request.content().toUtf8();
  SynthesisSink sink(request, synthesisRate_);
  currentSink = &sink;
  const espeak_ERROR result = espeak_Synth(text.constData(), text.size() + 1, 0, POS_CHARACTER, 0,
                                           espeakCHARS_UTF8, nullptr, nullptr);
  currentSink = nullptr;
  QString error;
  if (result != EE_OK) error = QStringLiteral("speech synthesis failed (error %1)").arg(result);
  request.deliver(sink.finish(), error, true);
  // A cancelled synthesis stopped part-way: its audio is not the text's.
  if (error.isEmpty() && !request.isCancelled()) cache_.insert(request, sink.whole());
}

void SpeechEngine::decodeWaveFile(SpeechRequest& request) {
  if (request.isCancelled()) return;
  QString error;
  QVector<qint16> samples;
  WaveFileReader reader(request.content());
  if (!reader.read(samples)) error = reader.errorString();
  scaleVolume(samples, request.volume());
  request.deliver(std::move(samples), std::move(error), true);
}

void SpeechEngine::selectVoice(const QString& identifier) {
  const QString wanted = identifier.isEmpty() ? kDefaultVoice : identifier;
  if (wanted == selectedVoice_) return;
  if (espeak_SetVoiceByName(wanted.toUtf8().constData()) == EE_OK) {
    selectedVoice_ = wanted;
    return;
  }
  // A failed selection can leave a broken voice behind: select a known one.
  qWarning() << "speech: voice" << wanted << "is not available, using" << kDefaultVoice;
  if (espeak_SetVoiceByName(kDefaultVoice.toUtf8().constData()) != EE_OK && !voices_.isEmpty())
    espeak_SetVoiceByName(voices_.first().identifier().toUtf8().constData());
  selectedVoice_ = wanted;  // the fallback stands for this name until another is asked for
}

}  // namespace speech
