#include "CallObserver.h"

using telephony::TelephonyAddress;
using telephony::TelephonyCall;

CallObserver::CallObserver(TelephonyAddress* address, int answerAtRing)
    : answerAtRing_(answerAtRing) {
  connect(address, &TelephonyAddress::callNotification, this, &CallObserver::take);
  connect(address, &TelephonyAddress::ringing, this, &CallObserver::onRing);
}

int CallObserver::causeOf(State state) const {
  const int index = states.indexOf(state);
  return index < 0 ? -1 : causes.at(index);
}

void CallObserver::take(TelephonyCall* offered) {
  ++notifications;
  call = offered;
  callerId = offered->callerId();
  rings = 0;
  connect(offered, &TelephonyCall::stateChanged, this, [this](State state, int cause) {
    states.append(state);
    causes.append(cause);
  });
  connect(offered, &TelephonyCall::digitReceived, this, [this](QChar digit) { digits += digit; });
  connect(offered, &TelephonyCall::transferFinished, this,
          [this](bool succeeded, int code, const QString& reason) {
            transfers.append({succeeded, code, reason});
          });
}

void CallObserver::onRing() {
  ++rings;
  if (call && rings == answerAtRing_) {
    ringsWhenAnswered = rings;
    call->detectDigits();
    call->answer();
  }
}
