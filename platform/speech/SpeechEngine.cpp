#include "SpeechEngine.h"

#include <espeak-ng/speak_lib.h>

#include <QDebug>
#include <algorithm>

#include "SampleRateConverter.h"
#include "SpeechRequest.h"
#include "SynthesisJob.h"

namespace speech {

namespace {

constexpr qsizetype kCacheBytes = 32 * 1024 * 1024;  // about 35 minutes of 8 kHz speech
constexpr int kFileThreads = 2;

// The voice that leads the list and that speech falls back to.
const QString kDefaultVoice = QStringLiteral("gmw/en-US");

// The job whose sentence the synthesiser is speaking on the speech thread.
SynthesisJob* currentJob = nullptr;

int collectSamples(short* wave, int count, espeak_EVENT*) {
  if (!currentJob) return 1;
  if (wave && count > 0) currentJob->add(wave, count);
  return currentJob->isCancelled() ? 1 : 0;  // 1 stops the synthesis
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
  std::deque<std::unique_ptr<SynthesisJob>> queued;
  std::vector<std::unique_ptr<SynthesisJob>> waiting;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queued = std::move(queue_);
    waiting = std::move(waiting_);
  }
  // Outside the lock: cancelling a job set aside calls resume(), which takes it.
  for (auto& job : queued) job->request().cancel();
  for (auto& job : waiting) job->request().cancel();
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
    filePool_.start([this, request] { decodeWaveFile(*request); });
    return;
  }
  if (auto samples = cache_.find(*request)) {
    request->deliver(std::move(*samples), {}, true);
    return;
  }
  // Waits for the start, after which the synthesiser's rate may be read here.
  if (const QString error = startError(); !error.isEmpty())
    return request->deliver({}, error, true);
  auto job = std::make_unique<SynthesisJob>(std::move(request), synthesisRate_);
  // Nothing to say is no audio, not the synthesiser's short pause.
  if (!job->hasSentences()) return job->request().deliver({}, {}, true);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SpeechEngine::run() {
  start();
  while (auto job = next()) {
    if (synthesizeSentence(*job)) requeue(std::move(job));
  }
}

void SpeechEngine::requeue(std::unique_ptr<SynthesisJob> job) {
  SynthesisJob* const raw = job.get();
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  // Under the lock, so a resume from the receiver's thread finds the job set aside.
  if (job->request().waitForPlayback([this, raw] { resume(raw); })) {
    waiting_.push_back(std::move(job));
    return;
  }
  // More to say: the job goes behind the texts waiting now.
  queue_.push_back(std::move(job));
}

void SpeechEngine::resume(SynthesisJob* job) {
  {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(waiting_.begin(), waiting_.end(),
                              [job](const auto& waiting) { return waiting.get() == job; });
    if (found == waiting_.end()) return;  // taken by the shutdown
    queue_.push_back(std::move(*found));
    waiting_.erase(found);
  }
  wake_.notify_one();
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

std::unique_ptr<SynthesisJob> SpeechEngine::next() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
  if (stopping_) return nullptr;
  auto job = std::move(queue_.front());
  queue_.pop_front();
  return job;
}

bool SpeechEngine::synthesizeSentence(SynthesisJob& job) {
  SpeechRequest& request = job.request();
  if (request.isCancelled()) return false;
  // Voice, rate and volume are the synthesiser's, shared by every job: set
  // them for each sentence, since another voice's sentence may have come between.
  selectVoice(request.voiceIdentifier());
  espeak_SetParameter(espeakRATE, request.wordsPerMinute(), 0);
  espeak_SetParameter(espeakVOLUME, std::clamp(request.volume(), 0, 100), 0);
  const QByteArray sentence = job.takeSentence().toUtf8();
  currentJob = &job;
  const espeak_ERROR result = espeak_Synth(sentence.constData(), sentence.size() + 1, 0,
                                           POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  currentJob = nullptr;
  QString error;
  if (result != EE_OK) error = QStringLiteral("speech synthesis failed (error %1)").arg(result);
  if (error.isEmpty() && job.hasSentences()) return true;
  request.deliver(job.finish(), error, true);
  // A cancelled synthesis stopped part-way: its audio is not the text's.
  // Nor is the audio of a text too long to keep.
  if (error.isEmpty() && !request.isCancelled() && job.isCacheable())
    cache_.insert(request, job.whole());
  return false;
}

void SpeechEngine::decodeWaveFile(SpeechRequest& request) {
  if (request.isCancelled()) return;
  QString error;
  QVector<qint16> samples;
  if (auto decoded = waveFiles_.read(request.content(), &error)) {
    samples = *decoded;  // shares the decoded data; a volume below 100 scales a copy
    request.holdAudio(std::move(decoded));
  }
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
