#include <utility>

#include "TelephonyAddress.h"
#include "TelephonyCall.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

namespace {

// The stack marks the answers it makes up itself (503 when the request met a
// transport error such as ICMP, 408 when nothing came back) with this parser
// flag. Its header (nta_internal.h) is not installed.
constexpr int kAnswerMadeByTheStack = 1 << 15;

// A final answer that the far end itself sent: only that shows it is there.
// 408 and 481 from it say that the call is not (or no longer) its.
bool peerAnswered(int status, const sip_s* sip) {
  if (!sip || (sip->sip_flags & kAnswerMadeByTheStack) != 0) return false;
  return status >= 200 && status < 700 && status != 408 && status != 481;
}

}  // namespace

// ICMP refusals for our RTP are easily forged by anyone on the path, so they
// end nothing by themselves: the far end is asked within the call's dialog,
// which a third party cannot answer for it.
void TelephonyCall::probePeer(const QString& reason) {
  if (!isUp() || hangingUp_ || peerLost_ || !probeReason_.isEmpty()) return;
  probeReason_ = reason;
  qCInfo(lcTelephony).noquote()
      << QStringLiteral("%1: %2; asking the far end with OPTIONS").arg(logName(), reason);
  probeTimer_.start(kProbeTimeoutMs, Qt::PreciseTimer, this);
  nua_options(handle_, TAG_END());
}

void TelephonyCall::onProbeAnswer(int status, const QString& phrase, const sip_s* sip) {
  if (probeReason_.isEmpty() || status < 200) return;
  endProbe(peerAnswered(status, sip), status, QStringLiteral("%1 %2").arg(status).arg(phrase));
}

void TelephonyCall::onProbeTimeout() {
  if (probeReason_.isEmpty()) return;
  endProbe(false, 408, QStringLiteral("no answer within %1 ms").arg(kProbeTimeoutMs));
}

// A peer that answered keeps the call; its media is watched on, and a new
// spell of refusals asks it again. A lost one's status (503 when the probe
// met ICMP, 408 when nothing came back) is the cause of the call's end when
// the line then hangs up.
void TelephonyCall::endProbe(bool peerAlive, int status, const QString& outcome) {
  const QString reason = std::exchange(probeReason_, QString());
  probeTimer_.stop();
  if (!isUp() || hangingUp_) return;
  if (peerAlive) {
    qCInfo(lcTelephony).noquote() << QStringLiteral(
                                         "%1: the far end answered OPTIONS (%2); the call goes on")
                                         .arg(logName(), outcome);
    return;
  }
  peerLost_ = true;
  lostCause_ = status;
  const QString lost = QStringLiteral("%1; OPTIONS: %2").arg(reason, outcome);
  qCWarning(lcTelephony).noquote() << QStringLiteral("%1: %2").arg(logName(), lost);
  emit connectionLost(lost);
}

}  // namespace telephony
