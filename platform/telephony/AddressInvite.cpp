#include <QUrl>

#include "TelephonyAddress.h"
#include "TelephonyCall.h"
#include "platform/telephony/detail/SdpOffer.h"
#include "platform/telephony/detail/SofiaTypes.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

namespace {

QByteArray bodyOf(sip_t const* sip) {
  if (!sip || !sip->sip_payload) return {};
  return QByteArray(sip->sip_payload->pl_data, int(sip->sip_payload->pl_len));
}

bool carriesSdp(sip_t const* sip) {
  return !sip->sip_content_type || !sip->sip_content_type->c_type ||
         qstricmp(sip->sip_content_type->c_type, "application/sdp") == 0;
}

std::optional<QString> callerIdOf(sip_t const* sip) {
  if (!sip->sip_from || !sip->sip_from->a_url->url_user || !*sip->sip_from->a_url->url_user)
    return std::nullopt;
  // Escaped characters are the caller's to choose: control characters (a
  // NUL, a line break) would cut the caller id short where it is stored or
  // forge lines where it is logged, so none is kept.
  QString callerId = QUrl::fromPercentEncoding(sip->sip_from->a_url->url_user);
  callerId.removeIf([](QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
  });
  if (callerId.isEmpty()) return std::nullopt;
  return callerId;
}

QString callerOf(sip_t const* sip) {
  if (!sip->sip_from) return QStringLiteral("an unknown caller");
  const url_t* url = sip->sip_from->a_url;
  return QStringLiteral("%1@%2").arg(QString::fromUtf8(url->url_user ? url->url_user : ""),
                                     QString::fromUtf8(url->url_host ? url->url_host : ""));
}

// Where a plain transfer extension lives: the caller's own domain.
QString callerDomainOf(sip_t const* sip) {
  if (!sip->sip_from || !sip->sip_from->a_url->url_host) return {};
  const url_t* url = sip->sip_from->a_url;
  QString host = QString::fromUtf8(url->url_host);
  if (url->url_port && *url->url_port) host += ':' + QString::fromUtf8(url->url_port);
  return host;
}

}  // namespace

void TelephonyAddress::onInvite(nua_handle_s* handle, TelephonyCall* existing, sip_s const* sip) {
  if (existing) {
    existing->onReinvite(carriesSdp(sip) ? bodyOf(sip) : QByteArray());
    return;
  }
  if (stopping_) {
    refuse(handle, SIP_503_SERVICE_UNAVAILABLE, QStringLiteral("the line is stopping"));
    return;
  }
  if (call_) {
    refuse(handle, SIP_486_BUSY_HERE,
           QStringLiteral("call from %1 while the line has a call").arg(callerOf(sip)));
    return;
  }
  const SdpOffer offer = carriesSdp(sip) ? SdpOffer::parse(bodyOf(sip)) : SdpOffer::parse({});
  if (!offer.acceptable()) {
    const QString why = QStringLiteral("call from %1: %2").arg(callerOf(sip), offer.problem);
    if (offer.malformed)
      refuse(handle, 400, "Bad Session Description", why);
    else
      refuse(handle, SIP_488_NOT_ACCEPTABLE, why);
    return;
  }
  auto* call = new TelephonyCall(this, handle, offer, callerIdOf(sip));
  call->setParent(this);
  call->transferDomain_ = settings_.registrar.isEmpty() ? callerDomainOf(sip) : registrarHost();
  nua_handle_bind(handle, call);
  nua_set_hparams(handle, SIPTAG_ALLOW_STR(kMethodsInCalls), TAG_END());
  call_ = call;
  updateBusy();
  qCInfo(lcTelephony).noquote()
      << QStringLiteral("%1: incoming call from %2").arg(settings_.name, callerOf(sip));
  call->offer();
}

void TelephonyAddress::refuse(nua_handle_s* handle, int status, const char* phrase,
                              const QString& why) {
  qCWarning(lcTelephony).noquote() << QStringLiteral("%1: refused with %2 %3: %4")
                                          .arg(settings_.name)
                                          .arg(status)
                                          .arg(phrase, why);
  nua_respond(handle, status, phrase, TAG_END());
}

}  // namespace telephony
