/*
 * Creates a line's outgoing call. createCall requires a started line with no call, turns the
 * dialled text into a SIP target, and makes the single TelephonyCall that marks the line busy.
 * newCallHandle opens a stack handle for a call, addressed to its target.
 */
#include "TelephonyAddress.h"
#include "TelephonyCall.h"
#include "platform/telephony/detail/SipTarget.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

TelephonyCall* TelephonyAddress::createCall(const QString& number, QString* error) {
  // error may be null; the reason is then dropped and only the null result reports failure.
  const auto fail = [&](const QString& why) -> TelephonyCall* {
    if (error) *error = why;
    return nullptr;
  };
  if (!isStarted()) return fail(QStringLiteral("The line is not started"));
  if (call_) return fail(QStringLiteral("The line has a call"));
  // A plain number is placed at the line's registrar; a line without one
  // takes sip: addresses only.
  const QString target =
      SipTarget::from(number, settings_.registrar.isEmpty() ? QString() : registrarHost());
  // An empty target covers both text that is no number or SIP address and a plain number on a line
  // without a registrar.
  if (target.isEmpty())
    return fail(QStringLiteral("\"%1\" is not a number or SIP address this line can call")
                    .arg(number.trimmed()));
  auto* call = new TelephonyCall(this, target);
  // Parented to the line, so the call is deleted with it if not before.
  call->setParent(this);
  call->transferDomain_ = registrarHost();
  call_ = call;
  updateBusy();
  return call;
}

nua_handle_s* TelephonyAddress::newCallHandle(TelephonyCall* call, const QString& target) {
  nua_handle_s* handle =
      nua_handle(nua_, call, SIPTAG_TO_STR(target.toUtf8().constData()), TAG_END());
  // On failure no Allow header is set and null goes back to the caller.
  if (handle) nua_set_hparams(handle, SIPTAG_ALLOW_STR(kMethodsInCalls), TAG_END());
  return handle;
}

}  // namespace telephony
