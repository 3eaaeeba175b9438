#include <sofia-sip/msg_header.h>

#include <QTimer>

#include "TelephonyAddress.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

namespace {

// How long a line waits before it tries a registrar that failed again.
const int kRegistrationRetryMs = 30000;

// The credentials sofia answers a digest challenge with. Built only here and
// handed straight to the stack; never logged.
QByteArray credentials(const msg_auth_t* challenge, const LineSettings& line) {
  const char* realm = msg_params_find(challenge->au_params, "realm=");
  QByteArray quotedRealm = realm ? QByteArray(realm) : QByteArray("\"\"");
  if (!quotedRealm.startsWith('"')) quotedRealm = '"' + quotedRealm + '"';
  return QByteArray(challenge->au_scheme) + ':' + quotedRealm + ':' + line.user.toUtf8() + ':' +
         line.password.toUtf8();
}

}  // namespace

// One answer per challenge: a second refusal means the credentials are wrong.
bool TelephonyAddress::answerChallenge(int status, sip_s const* sip) {
  const msg_auth_t* challenge = nullptr;
  if (sip && status == 401) challenge = sip->sip_www_authenticate;
  if (sip && status == 407) challenge = sip->sip_proxy_authenticate;
  if (!challenge || authenticationTries_ > 0) return false;
  ++authenticationTries_;
  const QByteArray auth = credentials(challenge, settings_);
  nua_authenticate(registration_, NUTAG_AUTH(auth.constData()), TAG_END());
  return true;
}

// "sip:pbx.example.org:5060;transport=udp" -> "pbx.example.org:5060"
QString TelephonyAddress::registrarHost() const {
  QString host = settings_.registrar.section(QLatin1Char(':'), 1);
  host = host.section(QLatin1Char(';'), 0, 0);
  if (host.contains(QLatin1Char('@'))) host = host.section(QLatin1Char('@'), 1);
  return host;
}

void TelephonyAddress::startRegistration() {
  const QByteArray aor = QStringLiteral("sip:%1@%2").arg(settings_.user, registrarHost()).toUtf8();
  registration_ = nua_handle(nua_, nullptr, SIPTAG_TO_STR(aor.constData()),
                             SIPTAG_FROM_STR(aor.constData()), TAG_END());
  sendRegister();
  qCInfo(lcTelephony).noquote() << QStringLiteral("%1: registering %2 at %3")
                                       .arg(settings_.name, QString::fromUtf8(aor),
                                            settings_.registrar);
}

// The stack refreshes a registration by itself before it expires.
void TelephonyAddress::sendRegister() {
  if (!registration_ || stopping_) return;
  const QByteArray registrar = settings_.registrar.toUtf8();
  authenticationTries_ = 0;
  reportedFailure_ = 0;
  registering_ = true;
  updateBusy();
  // The line asks for an expiry of its own, so that a line whose server has
  // died lapses in minutes instead of the registrar's default hour. The stack
  // refreshes by what the registrar grants, and answers a 423 by asking again
  // with the registrar's Min-Expires.
  const QByteArray expires = QByteArray::number(settings_.registerExpires);
  nua_register(registration_, NUTAG_REGISTRAR(registrar.constData()),
               SIPTAG_EXPIRES_STR(expires.constData()), TAG_END());
}

void TelephonyAddress::onRegisterResponse(int status, const QString& phrase, sip_s const* sip) {
  if (status < 200) return;
  if (!stopping_ && answerChallenge(status, sip)) return;
  authenticationTries_ = 0;
  const bool registered = status >= 200 && status < 300;
  if (registered)
    qCInfo(lcTelephony).noquote()
        << QStringLiteral("%1: registered (%2 %3)").arg(settings_.name).arg(status).arg(phrase);
  else
    qCWarning(lcTelephony).noquote() << QStringLiteral("%1: registration failed (%2 %3)")
                                            .arg(settings_.name)
                                            .arg(status)
                                            .arg(phrase);
  // An unreachable or failing registrar is tried again later; refused
  // credentials are not, so a wrong password cannot lock the account.
  if (!registered && (status == 408 || (status >= 500 && status < 600)) && !stopping_)
    registrationRetry_.start(kRegistrationRetryMs, this);
  reportRegistration(registered, status, phrase);
}

// Our unregistration at stop, or the stack's own after a refused refresh.
void TelephonyAddress::onUnregisterResponse(int status, const QString& phrase, sip_s const* sip) {
  if (answerChallenge(status, sip)) return;
  authenticationTries_ = 0;
  reportRegistration(false, status, phrase);
  if (stopping_) shutDownStack();
}

// A stop unregisters before the stack shuts down, so that its outcome is
// reported: the unregistration the stack makes while it shuts down reports
// nothing. A registrar that does not answer holds the stop (and the BYE of
// a call in progress) only briefly.
bool TelephonyAddress::unregisterAtStop() {
  if (!registration_ || !registered_) return false;
  const QByteArray registrar = settings_.registrar.toUtf8();
  authenticationTries_ = 0;
  nua_unregister(registration_, NUTAG_REGISTRAR(registrar.constData()), TAG_END());
  QTimer::singleShot(kUnregisterWaitMs, this, [this] {
    if (stopping_) shutDownStack();
  });
  return true;
}

void TelephonyAddress::reportRegistration(bool registered, int status, const QString& phrase) {
  const bool failed = status >= 300;
  if (failed && status == reportedFailure_) return;
  reportedFailure_ = failed ? status : 0;
  registered_ = registered;
  emit registrationChanged(registered, status, phrase);
}

}  // namespace telephony
