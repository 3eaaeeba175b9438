#include "MailSmtpServerAddress.h"

#include <arpa/inet.h>

#include <QRegularExpression>
#include <QUrl>

namespace {

// inet_pton returns 1 only for a complete IPv6 address; characters outside Latin-1 become '?' and
// so fail.
bool isIpv6Address(const QString& text) {
  in6_addr parsed{};
  return ::inet_pton(AF_INET6, text.toLatin1().constData(), &parsed) == 1;
}

}  // namespace

bool MailSmtpServerAddress::isValidHost(const QString& host) {
  static const QRegularExpression name(
      QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.\\-]*[A-Za-z0-9_])?$"));
  return name.match(host).hasMatch();
}

std::optional<MailSmtpServerAddress> MailSmtpServerAddress::parse(const QString& text,
                                                                  QString* error) {
  MailSmtpServerAddress address;
  QString rest = text.trimmed();
  // The text is quoted in messages only up to any credentials.
  QString shown = rest.mid(rest.lastIndexOf(QLatin1Char('@')) + 1);
  auto fail = [&](const QString& reason) {
    if (error) *error = QStringLiteral("SMTP server \"%1\": %2").arg(shown, reason);
    return std::nullopt;
  };
  if (rest.isEmpty()) return fail(QStringLiteral("no server given"));

  const qsizetype schemeEnd = rest.indexOf(QLatin1String("://"));
  const bool isUrl = schemeEnd >= 0;
  if (isUrl) {
    const QString scheme = rest.left(schemeEnd).toLower();
    if (scheme == QLatin1String("smtps")) {
      address.implicitTls_ = true;
      address.port_ = kSmtpsPort;
    } else if (scheme != QLatin1String("smtp")) {
      return fail(QStringLiteral("only smtp:// and smtps:// are supported"));
    }
    rest = rest.mid(schemeEnd + 3);
    if (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
      const QString userInfo = rest.left(at);
      const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
      // With no colon, left(-1) yields the whole user info as the user name and no password is
      // set.
      address.userName_ = QUrl::fromPercentEncoding(userInfo.left(colon).toUtf8());
      if (colon >= 0)
        address.password_ = QUrl::fromPercentEncoding(userInfo.mid(colon + 1).toUtf8());
      if (address.userName_.isEmpty()) return fail(QStringLiteral("empty user name"));
      rest = rest.mid(at + 1);
    }
  }
  // Checked after user info is removed, so credentials given without a scheme are refused here.
  if (rest.contains(QLatin1Char('/')) || rest.contains(QLatin1Char('@')))
    return fail(QStringLiteral("not a host name with an optional port"));

  QString portText;
  // "[::1]:2525" gives host "::1" and port text "2525"; "[::1]" alone keeps the default port.
  if (rest.startsWith(QLatin1Char('['))) {
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    if (close < 0) return fail(QStringLiteral("unterminated IPv6 address"));
    address.host_ = rest.mid(1, close - 1);
    const QString after = rest.mid(close + 1);
    if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
      return fail(QStringLiteral("not a host name with an optional port"));
    portText = after.mid(1);
    if (after.startsWith(QLatin1Char(':')) && portText.isEmpty())
      return fail(QStringLiteral("empty port"));
    if (!isIpv6Address(address.host_))
      return fail(QStringLiteral("not an IPv6 address in brackets"));
  } else if (rest.count(QLatin1Char(':')) > 1 && !isUrl) {
    // A bare IPv6 address has no room for a port.
    address.host_ = rest;
    if (!isIpv6Address(rest)) return fail(QStringLiteral("not a host name with an optional port"));
  } else {
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    address.host_ = rest.left(colon);
    if (colon >= 0) {
      portText = rest.mid(colon + 1);
      if (portText.isEmpty()) return fail(QStringLiteral("empty port"));
    }
    if (!isValidHost(address.host_)) return fail(QStringLiteral("not a valid host name"));
  }
  if (!portText.isEmpty()) {
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // The first-character check refuses port text that does not begin with a digit, even where the
    // conversion succeeds.
    if (!ok || port == 0 || port > 65535 || !portText.front().isDigit())
      return fail(QStringLiteral("not a valid port"));
    address.port_ = static_cast<quint16>(port);
  }
  return address;
}

QString MailSmtpServerAddress::url() const {
  return QStringLiteral("%1://%2").arg(
      implicitTls_ ? QStringLiteral("smtps") : QStringLiteral("smtp"), displayName());
}

QString MailSmtpServerAddress::displayName() const {
  // A colon marks an IPv6 host: "::1" with port 25 gives "[::1]:25".
  const QString host =
      host_.contains(QLatin1Char(':')) ? QLatin1Char('[') + host_ + QLatin1Char(']') : host_;
  return host + QLatin1Char(':') + QString::number(port_);
}
