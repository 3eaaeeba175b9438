#include <QUrl>

#include "TelephonyAddress.h"
#include "TelephonyCall.h"
#include "platform/telephony/detail/InviteFloodGate.h"
#include "platform/telephony/detail/RecentDialogs.h"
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

quint64 dialogOf(sip_t const* sip) {
  return RecentDialogs::keyOf(sip->sip_call_id ? sip->sip_call_id->i_id : nullptr,
                              sip->sip_from ? sip->sip_from->a_tag : nullptr);
}

// A re-INVITE carries our To tag; an INVITE without one that names a call's
// Call-ID and From tag is a copy of that call's first INVITE.
bool hasToTag(sip_t const* sip) {
  return sip->sip_to && sip->sip_to->a_tag;
}

}  // namespace

void TelephonyAddress::onInvite(nua_handle_s* handle, TelephonyCall* existing, sip_s const* sip) {
  if (!recentDialogs_) recentDialogs_ = std::make_shared<RecentDialogs>();
  if (existing && !hasToTag(sip)) {
    answerCopy(handle, sip, true);
    return;
  }
  if (existing) {
    existing->onReinvite(carriesSdp(sip) ? bodyOf(sip) : QByteArray());
    return;
  }
  if (isEndedCall(handle)) {
    if (hasToTag(sip)) {
      // The dialog of a call we ended, whose BYE is still under way.
      nua_respond(handle, SIP_481_NO_TRANSACTION, TAG_END());
      return;
    }
    // A new caller's INVITE never belongs to an ended call's dialog: the
    // stack gave its handle the address of an ended call's handle that is
    // gone, so that entry no longer names a handle of ours.
    forgetEndedCall(handle);
  }
  if (!hasToTag(sip) &&
      recentDialogs_->contains(dialogOf(sip), RecentDialogs::Clock::now())) {
    answerCopy(handle, sip, false);
    return;
  }
  if (stopping_) {
    refuse(handle, SIP_503_SERVICE_UNAVAILABLE, QStringLiteral("the line is stopping"));
    return;
  }
  if (floodGate_ && floodGate_->isClosed(this)) {
    refuse(handle, SIP_503_SERVICE_UNAVAILABLE,
           QStringLiteral("call from %1 while the line has too many calls at once")
               .arg(callerOf(sip)));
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
  // Copies of this INVITE are known from now until well after the call.
  const quint64 dialog = dialogOf(sip);
  recentDialogs_->add(dialog);
  connect(call, &QObject::destroyed, this, [dialogs = recentDialogs_, dialog] {
    dialogs->ended(dialog, RecentDialogs::Clock::now());
  });
  call_ = call;
  updateBusy();
  qCInfo(lcTelephony).noquote()
      << QStringLiteral("%1: incoming call from %2").arg(settings_.name, callerOf(sip));
  call->offer();
}

// A copy of a call's first INVITE, delivered late by the network: the
// stack no longer holds the finished transaction that would have absorbed
// it. It never starts a call. Within the live call (the stack matched it to
// the call's dialog) it is refused in a way that leaves the dialog as it is
// (500 with Retry-After, as the stack refuses an overlapping INVITE); after
// the call the dialog is gone (481).
void TelephonyAddress::answerCopy(nua_handle_s* handle, sip_s const* sip, bool callIsLive) {
  if (!callIsLive && parkRefusal(handle)) return;
  if (recentDialogs_->firstCopy(dialogOf(sip)))
    qCInfo(lcTelephony).noquote()
        << QStringLiteral("%1: a late copy of the INVITE of %2's call %3 is refused; it starts no call")
               .arg(settings_.name, callerOf(sip),
                    callIsLive ? QStringLiteral("in progress") : QStringLiteral("that has ended"));
  if (callIsLive)
    nua_respond(handle, SIP_500_INTERNAL_SERVER_ERROR,
                SIPTAG_RETRY_AFTER_STR(InviteFloodGate::kRetryAfterSeconds), TAG_END());
  else
    nua_respond(handle, SIP_481_NO_TRANSACTION, TAG_END());
}

// While a flood lasts, what the stack keeps of refusals is bounded: a
// parked refusal is answered later, and the stack refuses the rest on its
// own. A stopping line's stack answers everything itself.
bool TelephonyAddress::parkRefusal(nua_handle_s* handle) {
  if (stopping_) return false;
  if (!floodGate_) floodGate_ = InviteFloodGate::acquire();
  return floodGate_->park(this, settings_.name, handle);
}

// An incoming call that ended unanswered (its caller gave up, or the line
// refused it after ringing) leaves its final answer with the stack until
// its ACK, as a refusal does.
void TelephonyAddress::noteUnansweredCall() {
  if (stopping_) return;
  if (!floodGate_) floodGate_ = InviteFloodGate::acquire();
  floodGate_->noteUnansweredCall(this, settings_.name);
}

void TelephonyAddress::setRefusalLimit(int limit) { InviteFloodGate::setRefusalLimit(limit); }

void TelephonyAddress::forgetParkedInvite(nua_handle_s* handle) {
  if (floodGate_) floodGate_->forget(handle);
}

void TelephonyAddress::answerParkedInvites() {
  if (floodGate_) floodGate_->releaseLine(this);
  floodGate_.reset();
}

void TelephonyAddress::refuse(nua_handle_s* handle, int status, const char* phrase,
                              const QString& why) {
  if (parkRefusal(handle)) return;
  qCWarning(lcTelephony).noquote() << QStringLiteral("%1: refused with %2 %3: %4")
                                          .arg(settings_.name)
                                          .arg(status)
                                          .arg(phrase, why);
  nua_respond(handle, status, phrase, TAG_END());
}

}  // namespace telephony
