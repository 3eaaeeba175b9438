#include <sofia-sip/nta_tag.h>
#include <sofia-sip/sresolv.h>

#include "TelephonyAddress.h"
#include "platform/telephony/detail/SessionTimer.h"
#include "platform/telephony/detail/InviteFloodGate.h"
#include "platform/telephony/detail/SofiaRoot.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyAddressCallback.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

// The line's own SIP URL: UDP only, on its configured address and port.
QByteArray TelephonyAddress::bindUrl() const {
  const QHostAddress address(settings_.sipAddress);
  QString host = address.toString();
  if (address.protocol() == QAbstractSocket::IPv6Protocol) host = '[' + host + ']';
  return QStringLiteral("sip:%1:%2;transport=udp").arg(host).arg(settings_.sipPort).toUtf8();
}

bool TelephonyAddress::start(QString* error) {
  if (nua_) {
    if (stopping_ && error) *error = QStringLiteral("The line is still stopping");
    return !stopping_;
  }
  root_ = SofiaRoot::acquire(error);
  if (!root_) return false;
  SofiaRoot::addSecret(settings_.password);
  const QByteArray url = bindUrl();
  const QByteArray user = settings_.user.toUtf8();
  nua_ = nua_create(root_->root(), Callback::onEvent, this, NUTAG_URL(url.constData()),
                    NUTAG_MEDIA_ENABLE(0), NUTAG_AUTOALERT(0), NUTAG_AUTOANSWER(0),
                    // The stack's one-second housekeeping may wait while the
                    // line is idle, so idle lines' stacks wake together on
                    // the root's idle beat (see SofiaRoot).
                    NUTAG_DEFERRABLE_TIMERS(1),
                    NTATAG_SIP_T4(kMessageLifetimeMs),
                    // Beyond this many unanswered INVITEs the stack refuses
                    // new ones itself, keeping nothing (see InviteFloodGate).
                    NTATAG_MAX_PROCEEDING(InviteFloodGate::kProceedingLimit),
                    // Session timers (RFC 4028) from the shortest interval
                    // allowed; no interval of our own, so calls whose peer
                    // asks for none have none.
                    NUTAG_MIN_SE(SessionTimer::minimumSeconds()),
                    SIPTAG_ALLOW_STR(kMethodsOutsideCalls),
                    NUTAG_APPL_METHOD(kMethodsWeAnswer),
                    // No OPTIONS "registration probe" to our own address
                    // through the registrar after each REGISTER: PBXs answer
                    // it 404 and the stack then reports a false failure.
                    NUTAG_OUTBOUND("no-validate"),
                    TAG_IF(root_->resolverCache(), SRESTAG_CACHE(root_->resolverCache())),
                    TAG_IF(!user.isEmpty(), NUTAG_M_USERNAME(user.constData())), TAG_END());
  if (!nua_) {
    const QString text = QStringLiteral("%1: cannot listen for SIP on %2:%3")
                             .arg(settings_.name, settings_.sipAddress)
                             .arg(settings_.sipPort);
    qCWarning(lcTelephony).noquote() << text;
    if (error) *error = text;
    SofiaRoot::removeSecret(settings_.password);
    root_.reset();
    return false;
  }
  qCInfo(lcTelephony).noquote()
      << QStringLiteral("%1: listening on %2").arg(settings_.name, QString::fromUtf8(url));
  if (!settings_.registrar.isEmpty()) startRegistration();
  return true;
}

}  // namespace telephony
