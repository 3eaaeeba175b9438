#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include "platform/telephony/TelephonyAddress.h"
#include "platform/telephony/TelephonyCall.h"
#include "platform/telephony/TelephonyService.h"

// The call engine's part in the benchmark: every line answers at the first
// ring, turns digit detection on, plays a long prompt and counts what it
// hears.
class BenchEngine : public QObject {
  Q_OBJECT

 public:
  explicit BenchEngine(const QList<telephony::TelephonyService::Address>& lines);

  void reset();
  int answered = 0;
  int ended = 0;
  int digits = 0;
  int wrongDigits = 0;  // a key out of the order the caller sends them
  int activeCalls = 0;
  int peakActiveCalls = 0;
  double callSeconds = 0;  // connected time of all calls

 private:
  void take(telephony::TelephonyCall* call);
};
