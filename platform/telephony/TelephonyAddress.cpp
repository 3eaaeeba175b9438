#include "TelephonyAddress.h"

#include <QDeadlineTimer>
#include <QNetworkInterface>
#include <QTimer>
#include <QTimerEvent>

#include "TelephonyCall.h"
#include "platform/telephony/detail/AllocatorTrim.h"
#include "platform/telephony/detail/SofiaRoot.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyAddressCallback.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

TelephonyAddress::TelephonyAddress(const LineSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

TelephonyAddress::~TelephonyAddress() {
  if (!nua_) return;
  // Shut the stack down before the object goes: wait (bounded) for it to
  // send its BYEs and unregister, serving only SIP meanwhile.
  destroying_ = true;
  stopping_ = true;
  shutDownStack();
  const QDeadlineTimer deadline(3000);
  while (!shutDown_ && !deadline.hasExpired()) su_root_step(root_->root(), 20);
  if (call_) call_->onShutdown();
  destroyStack();
}

void TelephonyAddress::timerEvent(QTimerEvent* event) {
  if (event->timerId() != registrationRetry_.timerId()) return QObject::timerEvent(event);
  registrationRetry_.stop();
  sendRegister();
}

void TelephonyAddress::dispatch(int event, int status, const QString& phrase, nua_handle_s* handle,
                                TelephonyCall* call, sip_s const* sip, const void* tags) {
  switch (event) {
    case nua_i_invite:
      AllocatorTrim::noteWork();
      onInvite(handle, call, sip);
      // The call taking it (new or not) keeps what it asks of session timers.
      if (TelephonyCall* invited = call ? call : call_.data(); invited && invited->handle_ == handle)
        invited->noteSessionRequest(sip);
      return;
    case nua_i_ack:
      if (call) call->onAck(sip);
      return;
    case nua_i_state: {
      int callState = -1;
      tl_gets(static_cast<const tagi_t*>(tags), NUTAG_CALLSTATE_REF(callState), TAG_END());
      if (call)
        call->onCallState(callState, status, phrase);
      else if (isEndedCall(handle))
        onEndedCallState(handle, callState, status, phrase);
      else if (callState == nua_callstate_terminated) {
        forgetParkedInvite(handle);
        nua_handle_destroy(handle);  // a refused INVITE
      }
      return;
    }
    case nua_r_invite:
      if (call) call->onInviteResponse(status, phrase, sip);
      return;
    case nua_r_refer:
      if (call) call->onReferResponse(status, phrase);
      return;
    case nua_i_notify:
      if (call)
        call->onNotify(sip);
      else
        releaseUnusedHandle(handle);
      return;
    case nua_r_register:
      if (handle == registration_) {
        onRegisterResponse(status, phrase, sip);
        registering_ = status < 200 || authenticationTries_ > 0;
        updateBusy();
      }
      return;
    case nua_r_unregister:
      if (handle == registration_ && status >= 200 && !destroying_)
        onUnregisterResponse(status, phrase, sip);
      return;
    case nua_r_shutdown:
      if (status >= 200) onShutdown();
      return;
    case nua_i_refer:
      // Only REFERs in a dialog reach us; one of a dialog that is no call
      // (any more) names a dialog we do not have.
      if (call && status < 200)
        call->onRefer();
      else if (status < 200)
        nua_respond(handle, SIP_481_NO_TRANSACTION, NUTAG_WITH_THIS(nua_), TAG_END());
      if (!call) releaseUnusedHandle(handle);
      return;
    case nua_r_options:
      if (call) call->onProbeAnswer(status, phrase, sip);
      return;
    case nua_i_options:
    case nua_i_message:
    case nua_i_info:
    case nua_i_subscribe:
    case nua_i_publish:
      // Answered by the stack; nothing of ours uses these handles.
      if (!call) releaseUnusedHandle(handle);
      return;
    case nua_i_error:
      qCWarning(lcTelephony).noquote()
          << QStringLiteral("%1: SIP error %2 %3").arg(settings_.name).arg(status).arg(phrase);
      return;
    default:
      return;
  }
}

// A handle the stack made for a request outside our calls; the
// registration's and those of ended calls are kept.
void TelephonyAddress::releaseUnusedHandle(nua_handle_s* handle) {
  if (handle != registration_ && !isEndedCall(handle)) nua_handle_destroy(handle);
}

void TelephonyAddress::stop() {
  if (!nua_ || stopping_) return;
  stopping_ = true;
  registrationRetry_.stop();
  updateBusy();
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: stopping").arg(settings_.name);
  // A registered line shuts its stack down once the registrar has answered
  // the unregistration (or has not, for a while).
  if (!unregisterAtStop()) shutDownStack();
}

void TelephonyAddress::shutDownStack() {
  if (!nua_ || shutdownSent_) return;
  shutdownSent_ = true;
  answerParkedInvites();
  nua_shutdown(nua_);
}

void TelephonyAddress::onShutdown() {
  shutDown_ = true;
  if (destroying_) return;
  // The stack has sent BYE on a live call but reports no state for it.
  if (call_) call_->onShutdown();
  // nua_destroy may not run inside its own callback.
  QTimer::singleShot(0, this, [this] {
    destroyStack();
    qCInfo(lcTelephony).noquote() << QStringLiteral("%1: stopped").arg(settings_.name);
    emit stopped();
  });
}

void TelephonyAddress::destroyStack() {
  registrationRetry_.stop();
  if (!nua_) return;
  nua_destroy(nua_);
  nua_ = nullptr;
  registration_ = nullptr;
  endedCalls_.clear();  // their handles went with the stack
  stopping_ = false;
  shutdownSent_ = false;
  shutDown_ = false;
  registered_ = false;
  reportedFailure_ = 0;
  registering_ = false;
  if (busy_) root_->endBusy();
  busy_ = false;
  SofiaRoot::removeSecret(settings_.password);
  root_.reset();
}

QHostAddress TelephonyAddress::mediaAddress() const {
  const QHostAddress bound(settings_.sipAddress);
  if (bound != QHostAddress::AnyIPv4 && bound != QHostAddress::AnyIPv6 &&
      bound != QHostAddress::Any)
    return bound;
  // Bound to every interface: announce the first non-loopback IPv4 address.
  for (const QHostAddress& address : QNetworkInterface::allAddresses())
    if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
      return address;
  return QHostAddress::LocalHost;
}

void TelephonyAddress::callEnded(TelephonyCall* call) {
  if (call_ == call) call_ = nullptr;
  if (call->target_.isEmpty() && !call->answered_) noteUnansweredCall();
  call->deleteLater();
  updateBusy();
}

void TelephonyAddress::updateBusy() {
  const bool busy = root_ && (call_ || registering_ || stopping_);
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    root_->beginBusy();
  else
    root_->endBusy();
}

}  // namespace telephony
