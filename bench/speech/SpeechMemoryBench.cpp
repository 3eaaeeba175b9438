// Prints the resident memory of the process while a voice speaks a very long
// text into an output that plays in real time, as a call's media does.
// Usage: speech_memory_bench [sentences=40000] [seconds=20]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <deque>

#include "platform/speech/Voice.h"
#include "platform/telephony/AudioPlayout.h"

namespace {

// Plays each item for as long as its audio lasts, one after another, and
// holds the audio queued meanwhile, as a call's media does.
class RealTimeOutput : public telephony::AudioPlayout {
 public:
  ItemId enqueue(QVector<qint16> audio) override {
    queue_.push_back({++last_, std::move(audio)});
    if (playing_ == 0) QTimer::singleShot(0, this, [this] { playNext(); });
    return last_;
  }
  void purge() override {
    queue_.clear();
    if (const ItemId cut = std::exchange(playing_, 0)) emit itemFinished(cut, false);
  }

 private:
  struct Item {
    ItemId id;
    QVector<qint16> audio;
  };

  void playNext() {
    if (playing_ != 0 || queue_.empty()) return;
    const Item item = queue_.front();
    queue_.pop_front();
    playing_ = item.id;
    emit itemStarted(item.id);
    QTimer::singleShot(item.audio.size() * 1000 / kSampleRate, this, [this, id = item.id] {
      if (playing_ != id) return;
      playing_ = 0;
      emit itemFinished(id, true);
      playNext();
    });
  }

  std::deque<Item> queue_;
  ItemId last_ = 0;
  ItemId playing_ = 0;
};

qint64 residentKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int sentences = argc > 1 ? std::atoi(argv[1]) : 40000;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;

  QString text;
  for (int i = 1; i <= sentences; ++i) text += QStringLiteral("%1. ").arg(100 + i % 900);

  speech::Voice voice;
  RealTimeOutput output;
  voice.setOutput(&output);
  const qint64 before = residentKilobytes();
  voice.Speak(text, speech::Voice::SVSFlagsAsync);

  qint64 peak = before;
  QElapsedTimer clock;
  clock.start();
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const qint64 now = residentKilobytes();
    peak = std::max(peak, now);
    std::printf("%5.1f s  %8.1f MB\n", clock.elapsed() / 1000.0, now / 1024.0);
    if (clock.elapsed() >= seconds * 1000) app.quit();
  });
  sampler.start(1000);
  app.exec();
  std::printf("%d sentences, %d s: resident %.1f MB before speaking, peak %.1f MB\n", sentences,
              seconds, before / 1024.0, peak / 1024.0);
  voice.setOutput(nullptr);
  return 0;
}
