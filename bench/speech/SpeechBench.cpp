// Prints how fast voices render speech and how soon the first audio frame of
// a Speak reaches the output.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/speech/Voice.h"
#include "platform/telephony/AudioPlayout.h"

namespace {

const QString kSentence =
    QStringLiteral("Thank you for calling. Please enter your account number followed by hash.");

const QString kParagraph = QStringLiteral(
    "Welcome to the customer service line. Your call is important to us, and it may be "
    "recorded for training purposes. If you know the extension of the person you are "
    "calling, you may dial it at any time. For account balances and recent payments, press "
    "one. To report a fault or a missing delivery, press two. For opening hours and the "
    "addresses of our branches, press three. To speak to one of our advisers, press zero, "
    "or stay on the line and the next available adviser will take your call. To hear these "
    "options again, press star.");

// Plays nothing: notes when each item arrives and ends it at once.
class TimingOutput : public telephony::AudioPlayout {
 public:
  QElapsedTimer clock;
  std::vector<qint64> arrivals;  // nanoseconds on clock
  qint64 samples = 0;

  ItemId enqueue(QVector<qint16> audio) override {
    arrivals.push_back(clock.nsecsElapsed());
    samples += audio.size();
    const ItemId id = ++last_;
    emit itemStarted(id);
    emit itemFinished(id, true);
    return id;
  }
  void purge() override {}

 private:
  ItemId last_ = 0;
};

void runUntil(const std::function<bool()>& done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

struct Stats {
  double median, p95, worst;
};

Stats statsOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto at = [&](double q) {
    return values[std::min(values.size() - 1, size_t(q * values.size()))];
  };
  return {at(0.5), at(0.95), values.back()};
}

// A text that differs from run to run, so that each Speak is synthesised
// rather than taken from the cache of recent texts.
QString variant(const QString& text, int run, bool repeated) {
  return repeated ? text : QStringLiteral("Caller %1. ").arg(run) + text;
}

struct Run {
  double firstFrameMs;  // Speak to the first audio at the output
  double wholeMs;       // Speak to the end of the stream: all of it rendered
};

// Speaks the text `runs` times, one after another, timing each.
std::vector<Run> timeRuns(speech::Voice& voice, TimingOutput& output, const QString& text, int runs,
                          bool repeated, qint64* totalSamples) {
  std::vector<Run> timings;
  int ended = 0;
  QObject::connect(&voice, &speech::Voice::EndStream, &voice,
                   [&ended](int number, qint64) { ended = number; });
  const qint64 samplesBefore = output.samples;
  for (int i = 0; i < runs; ++i) {
    output.arrivals.clear();
    output.clock.start();
    const int stream = voice.Speak(variant(text, i, repeated), speech::Voice::SVSFlagsAsync);
    runUntil([&] { return ended == stream; });
    timings.push_back({output.arrivals.front() / 1e6, output.clock.nsecsElapsed() / 1e6});
  }
  QObject::disconnect(&voice, &speech::Voice::EndStream, &voice, nullptr);
  *totalSamples = output.samples - samplesBefore;
  return timings;
}

void reportSpeed(QTextStream& out, const char* name, speech::Voice& voice, TimingOutput& output,
                 const QString& text, int runs, bool repeated) {
  qint64 samples = 0;
  const std::vector<Run> runsTimed = timeRuns(voice, output, text, runs, repeated, &samples);
  double wholeMs = 0;
  std::vector<double> firstFrames;
  for (const Run& run : runsTimed) {
    wholeMs += run.wholeMs;
    firstFrames.push_back(run.firstFrameMs);
  }
  const double speechSeconds = samples / 8000.0;
  const Stats first = statsOf(firstFrames);
  out << QString::asprintf(
      "  %-9s %5.1f s of speech each, %7.0f s of speech per s of work; Speak to first frame: "
      "median %.1f ms, p95 %.1f ms, worst %.1f ms\n",
      name, speechSeconds / runs, speechSeconds / (wholeMs / 1000.0), first.median, first.p95,
      first.worst);
}

// Many voices (one per line) speak at the same moment: they share the one
// speech thread, so the last in the queue waits for all before it.
void reportBurst(QTextStream& out, int voices, bool repeated) {
  std::vector<std::unique_ptr<TimingOutput>> outputs;
  std::vector<std::unique_ptr<speech::Voice>> lines;
  QElapsedTimer clock;
  for (int i = 0; i < voices; ++i) {
    outputs.push_back(std::make_unique<TimingOutput>());
    lines.push_back(std::make_unique<speech::Voice>());
    lines.back()->setOutput(outputs.back().get());
  }
  clock.start();
  for (auto& output : outputs) output->clock = clock;
  static int burst = 0;
  ++burst;
  for (size_t i = 0; i < lines.size(); ++i)
    lines[i]->Speak(variant(kSentence, burst * 1000 + int(i), repeated),
                    speech::Voice::SVSFlagsAsync);
  runUntil([&] {
    return std::all_of(outputs.begin(), outputs.end(),
                       [](auto& o) { return !o->arrivals.empty(); });
  });
  std::vector<double> firstFrames;
  for (auto& output : outputs) firstFrames.push_back(output->arrivals.front() / 1e6);
  const Stats s = statsOf(firstFrames);
  out << QString::asprintf(
      "%3d voices speaking %s at once: first frame median %.1f ms, p95 %.1f ms, last "
      "%.1f ms\n",
      voices, repeated ? "one cached sentence" : "different sentences", s.median, s.p95, s.worst);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  TimingOutput output;
  speech::Voice voice;
  voice.setOutput(&output);

  // The first Speak of the process also starts the synthesiser.
  bool ended = false;
  QObject::connect(&voice, &speech::Voice::EndStream, &voice, [&ended] { ended = true; });
  output.clock.start();
  voice.Speak(kSentence, speech::Voice::SVSFlagsAsync);
  runUntil([&] { return ended; });
  QObject::disconnect(&voice, &speech::Voice::EndStream, &voice, nullptr);
  out << QString::asprintf("first Speak of the process, to its first frame: %.1f ms\n",
                           output.arrivals.front() / 1e6);

  out << "synthesised (a different text each time):\n";
  reportSpeed(out, "sentence", voice, output, kSentence, 100, false);
  reportSpeed(out, "paragraph", voice, output, kParagraph, 20, false);
  out << "repeated (the same text, from the cache of recent texts):\n";
  reportSpeed(out, "sentence", voice, output, kSentence, 100, true);
  for (int voices : {10, 100}) reportBurst(out, voices, false);
  reportBurst(out, 100, true);
  out.flush();
  return 0;
}
