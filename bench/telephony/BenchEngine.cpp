/*
 * Answers every call on the given lines, plays a 30-second tone once each call connects, and keeps
 * the tallies the benchmark reads and clears with reset. The constructor ties each line's ring to
 * digit detection and answering, and its call notification to take. take attaches the handlers for
 * the call's state and digits. Per-call state lives in shared pointers captured by those handlers.
 */
#include "BenchEngine.h"

#include <cmath>
#include <memory>

#include "platform/telephony/media/MediaSession.h"

using telephony::TelephonyAddress;
using telephony::TelephonyCall;

namespace {

// Keys each bench call sends, in order.
const QString kKeys = QStringLiteral("1590*#");

QVector<qint16> prompt() {
  // 30 seconds at 8000 samples a second is 240,000 samples of a 440 Hz tone at amplitude 8000.
  QVector<qint16> samples(8000 * 30);
  for (int i = 0; i < samples.size(); ++i)
    samples[i] = qint16(8000 * std::sin(2 * M_PI * 440 * i / 8000.0));
  return samples;
}

}  // namespace

BenchEngine::BenchEngine(const QList<telephony::TelephonyService::Address>& lines) {
  for (const auto& held : lines) {
    TelephonyAddress* line = held.data();
    connect(line, &TelephonyAddress::callNotification, this, &BenchEngine::take);
    connect(line, &TelephonyAddress::ringing, this, [line] {
      if (TelephonyCall* call = line->currentCall()) {
        call->detectDigits();
        call->answer();
      }
    });
  }
}

void BenchEngine::reset() {
  answered = ended = digits = wrongDigits = peakActiveCalls = 0;
  callSeconds = 0;
}

void BenchEngine::take(TelephonyCall* call) {
  // Shared so the digit handler keeps this call's count after take returns; the timer works the
  // same way for the state handler.
  auto heard = std::make_shared<int>(0);
  auto connected = std::make_shared<QElapsedTimer>();
  connect(call, &TelephonyCall::stateChanged, this,
          [this, call, connected](TelephonyCall::State state) {
            if (state == TelephonyCall::State::Connected) {
              connected->start();
              ++answered;
              peakActiveCalls = std::max(peakActiveCalls, ++activeCalls);
              // Built once, on the first connected call, and then played to every call.
              static const QVector<qint16> samples = prompt();
              call->playout()->enqueue(samples);
            } else if (state == TelephonyCall::State::Disconnected) {
              ++ended;
              // Only a call that connected lowers activeCalls and adds its time; one that ends
              // unanswered just counts as ended.
              if (connected->isValid()) {
                --activeCalls;
                callSeconds += connected->elapsed() / 1000.0;
              }
            }
          });
  connect(call, &TelephonyCall::digitReceived, this, [this, heard](QChar digit) {
    ++digits;
    // With keys "1590*#", the third digit must be '9', and any digit after the sixth counts as
    // wrong.
    if (*heard >= kKeys.size() || kKeys.at(*heard) != digit) ++wrongDigits;
    ++*heard;
  });
}
