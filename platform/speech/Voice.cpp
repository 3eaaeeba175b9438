#include "Voice.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

#include "SpeechEngine.h"
#include "SpeechRequest.h"

namespace speech {

namespace {

// The synthesiser's normal speed and the range it speaks intelligibly in.
constexpr double kNormalWordsPerMinute = 175;
constexpr double kSlowestWordsPerMinute = 80;
constexpr double kFastestWordsPerMinute = 450;
constexpr qint64 kBytesPerMillisecond = SpeechEngine::kOutputRate * 2 / 1000;

}  // namespace

Voice::Voice(QObject* parent) : QObject(parent) {}

Voice::~Voice() {
  // Releasing a voice stops its speech, without raising events.
  blockSignals(true);
  dropAll(true);
}

int Voice::wordsPerMinute(int rate) {
  // Geometric steps, so each step changes the speed by the same ratio, from
  // the slowest speed at -10 through normal at 0 to the fastest at 10.
  const double step = std::clamp(rate, kMinRate, kMaxRate) / 10.0;
  const double end = step < 0 ? kSlowestWordsPerMinute : kFastestWordsPerMinute;
  return static_cast<int>(
      std::lround(kNormalWordsPerMinute * std::pow(end / kNormalWordsPerMinute, std::abs(step))));
}

void Voice::setRate(int rate) { rate_ = std::clamp(rate, kMinRate, kMaxRate); }

void Voice::setVolume(int volume) { volume_ = std::clamp(volume, 0, kMaxVolume); }

VoiceToken Voice::currentVoice() const { return voice_.isNull() ? GetVoices().Item(0) : voice_; }

void Voice::setVoice(const VoiceToken& token) { voice_ = token; }

VoiceCatalog Voice::GetVoices() const { return VoiceCatalog::installed(); }

void Voice::setOutput(telephony::AudioPlayout* output) {
  if (output == output_) return;
  dropAll(true);
  for (const auto& connection : outputConnections_) disconnect(connection);
  outputConnections_.clear();
  output_ = output;
  if (!output) return;
  // Queued, so an output that signals from inside enqueue() or purge() is
  // seen only once this voice has recorded what it handed over.
  outputConnections_ = {
      connect(output, &telephony::AudioPlayout::itemStarted, this, &Voice::onItemStarted,
              Qt::QueuedConnection),
      connect(output, &telephony::AudioPlayout::itemFinished, this, &Voice::onItemFinished,
              Qt::QueuedConnection),
      connect(output, &QObject::destroyed, this, [this] { dropAll(false); }),
  };
}

int Voice::Speak(const QString& text, int flags) {
  prepare(flags);
  if ((flags & SVSFPurgeBeforeSpeak) && text.isEmpty()) return 0;
  if (!output_) return fail(QStringLiteral("the voice has no audio output"));
  const QString startError = SpeechEngine::instance().startError();
  if (!startError.isEmpty()) return fail(startError);
  const int number = ++lastStreamNumber_;
  auto request = SpeechRequest::text(text, currentVoice().identifier(), wordsPerMinute(rate_),
                                     volume_, this, renderedTo(number));
  // Synthesis keeps only a few seconds ahead of what this voice has played.
  request->paceByPlayback();
  return queue(std::move(request), number);
}

int Voice::SpeakStream(const QString& path, int flags) {
  prepare(flags);
  if (!output_) return fail(QStringLiteral("the voice has no audio output"));
  QString unreadable;
  if (!SpeechEngine::instance().waveFiles().check(path, &unreadable)) return fail(unreadable);
  const int number = ++lastStreamNumber_;
  auto request = SpeechRequest::waveFile(path, volume_, this, renderedTo(number));
  return queue(std::move(request), number);
}

SpeechRequest::Completion Voice::renderedTo(int number) {
  return [this, number](QVector<qint16> samples, QString error, bool last) {
    onRendered(number, std::move(samples), error, last);
  };
}

void Voice::prepare(int flags) {
  error_.clear();
  if (flags & SVSFPurgeBeforeSpeak) purge();
}

int Voice::fail(const QString& error) {
  error_ = error;
  return 0;
}

int Voice::queue(std::shared_ptr<SpeechRequest> request, int number) {
  Stream stream;
  stream.number = number;
  stream.request = request;
  streams_.push_back(std::move(stream));
  SpeechEngine::instance().submit(std::move(request));
  return number;
}

void Voice::purge() {
  raisePendingEnd();
  dropAll(true);
}

void Voice::dropAll(bool purgeOutput) {
  auto dropped = std::move(streams_);
  streams_.clear();
  bool handedOver = false;
  for (auto& stream : dropped) {
    stream.request->cancel();
    handedOver = handedOver || !stream.items.isEmpty();
  }
  if (purgeOutput && handedOver && output_) output_->purge();
  raisePendingEnd();
  // Raised last, with the voice already idle, so a listener may speak again.
  // Streams that never started end too: whoever waits for one must hear of it.
  for (const auto& stream : dropped) emit EndStream(stream.number, playedBytes(stream));
}

void Voice::onRendered(int number, QVector<qint16> samples, const QString& error, bool last) {
  auto stream = std::find_if(streams_.begin(), streams_.end(),
                             [number](const Stream& s) { return s.number == number; });
  if (stream == streams_.end()) return;  // purged meanwhile
  // A file that became unreadable after it was checked plays what it could
  // (perhaps nothing), so whoever waits for the end of the stream gets it.
  if (!error.isEmpty()) qWarning().noquote() << "speech:" << error;
  stream->pieces.push_back(std::move(samples));
  stream->lastRendered = last;
  handOverRendered();
}

void Voice::handOverRendered() {
  if (!output_) return;
  // Streams go to the output strictly in the order they were asked for: a
  // stream's audio waits until all of the one before it is handed over.
  for (auto& stream : streams_) {
    while (!stream.pieces.empty()) {
      QVector<qint16> piece = std::move(stream.pieces.front());
      stream.pieces.pop_front();
      const bool last = stream.lastRendered && stream.pieces.empty();
      // An empty last piece is still handed over: its end ends the stream.
      if (piece.isEmpty() && !last) continue;
      const qsizetype samples = piece.size();
      stream.bytes += samples * qint64(sizeof(qint16));
      const auto item = output_->enqueue(std::move(piece));
      stream.items.insert(item, samples);
      if (last) stream.lastItem = item;
    }
    if (stream.lastItem == 0) return;
  }
}

std::deque<Voice::Stream>::iterator Voice::findItem(quint64 item) {
  return std::find_if(streams_.begin(), streams_.end(),
                      [item](const Stream& s) { return s.items.contains(item); });
}

void Voice::onItemStarted(quint64 item) {
  auto stream = findItem(item);
  if (stream == streams_.end() || stream->started) return;
  stream->started = true;
  stream->playing.start();
  raisePendingEnd();
  emit StartStream(stream->number, 0);
}

void Voice::onItemFinished(quint64 item, bool completed) {
  auto stream = findItem(item);
  if (stream == streams_.end()) return;
  stream->request->played(stream->items.take(item));
  if (completed && item != stream->lastItem) return;  // a piece in the middle
  // Cut short: the rest of its text is not wanted.
  if (!completed) stream->request->cancel();
  const int number = stream->number;
  const qint64 position = completed ? stream->bytes : playedBytes(*stream);
  streams_.erase(stream);
  // Cut short without our purge (or refused by a stopped output): the output
  // dropped its queue too, so the streams it held end with this one.
  const std::deque<Stream> dropped = completed ? std::deque<Stream>() : dropUnstartedItems();
  // Audio handed over after the owner's purge, before this signal came, is
  // still queued there: it goes too, as its streams end now.
  if (!dropped.empty() && output_) output_->purge();
  endStream(number, position, completed);
  for (const auto& gone : dropped) emit EndStream(gone.number, 0);
}

void Voice::endStream(int number, qint64 position, bool completed) {
  raisePendingEnd();
  if (completed && !streams_.empty()) {
    pendingEndNumber_ = number;
    pendingEndPosition_ = position;
    return;
  }
  emit EndStream(number, position);
}

std::deque<Voice::Stream> Voice::dropUnstartedItems() {
  std::deque<Stream> dropped;
  std::deque<Stream> kept;
  for (auto& stream : streams_) {
    const bool gone = !stream.items.isEmpty() && !stream.started;
    if (gone) stream.request->cancel();
    (gone ? dropped : kept).push_back(std::move(stream));
  }
  streams_ = std::move(kept);
  return dropped;
}

void Voice::raisePendingEnd() {
  if (pendingEndNumber_ == 0) return;
  const int number = std::exchange(pendingEndNumber_, 0);
  emit EndStream(number, pendingEndPosition_);
}

qint64 Voice::playedBytes(const Stream& stream) {
  if (!stream.started) return 0;
  return std::min(stream.bytes, stream.playing.elapsed() * kBytesPerMillisecond);
}

}  // namespace speech
