#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

#include "platform/telephony/TelephonyAddress.h"
#include "platform/telephony/TelephonyCall.h"

// Stands in for the call engine: takes each call the line offers, counts
// its rings, answers at the chosen ring and records what the call reports.
class CallObserver : public QObject {
  Q_OBJECT

 public:
  using State = telephony::TelephonyCall::State;

  // answerAtRing 0: never answer.
  CallObserver(telephony::TelephonyAddress* address, int answerAtRing);

  QPointer<telephony::TelephonyCall> call;
  int notifications = 0;
  int rings = 0;
  int ringsWhenAnswered = 0;
  QList<State> states;
  QList<int> causes;
  QString digits;
  std::optional<QString> callerId;
  QList<std::tuple<bool, int, QString>> transfers;

  bool reached(State state) const { return states.contains(state); }
  int causeOf(State state) const;

 private:
  void take(telephony::TelephonyCall* offered);
  void onRing();

  int answerAtRing_;
};
