#include "TelephonyAddress.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

// A call we ended with BYE is over for the line and its user at once; its
// handle stays with the stack until the BYE is answered or given up, so
// that the BYE is retransmitted as SIP asks and its end logged as any call's.
void TelephonyAddress::keepEndedCall(nua_handle_s* handle, const QString& logName) {
  endedCalls_.insert(handle, logName);
}

void TelephonyAddress::onEndedCallState(nua_handle_s* handle, int callState, int status,
                                        const QString& phrase) {
  if (callState != nua_callstate_terminated) return;
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: call ended (%2 %3)")
                                       .arg(endedCalls_.take(handle))
                                       .arg(status)
                                       .arg(phrase);
  nua_handle_destroy(handle);
}

}  // namespace telephony
