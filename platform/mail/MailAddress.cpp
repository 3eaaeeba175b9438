#include "MailAddress.h"

#include <pwd.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QSysInfo>

#include "MailHeaderEncoding.h"

MailAddress::MailAddress(QString address, QString displayName)
    : address_(std::move(address)), displayName_(std::move(displayName)) {}

bool MailAddress::isValidAddress(const QString& address) {
  // Printable ASCII without blanks or the characters that delimit addresses
  // in headers and in the SMTP dialogue; at most one '@' with text on both
  // sides.
  static const QRegularExpression pattern(
      QStringLiteral("^[!#-'*+\\-/-9=?A-Z^-~.]+(@[A-Za-z0-9.\\-\\[\\]:_]+)?$"));
  return pattern.match(address).hasMatch() && !address.startsWith(QLatin1Char('@'));
}

std::optional<MailAddress> MailAddress::parse(const QString& text, QString* error) {
  const QString trimmed = text.trimmed();
  QString address = trimmed;
  QString name;
  const qsizetype open = trimmed.lastIndexOf(QLatin1Char('<'));
  if (open >= 0 && trimmed.endsWith(QLatin1Char('>'))) {
    address = trimmed.mid(open + 1, trimmed.size() - open - 2).trimmed();
    name = trimmed.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
      name = name.mid(1, name.size() - 2);
    if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>'))) address.clear();
  }
  if (address.isEmpty() || !isValidAddress(address)) {
    if (error) *error = QStringLiteral("\"%1\" is not a valid e-mail address").arg(trimmed);
    return std::nullopt;
  }
  return MailAddress(address, name);
}

QStringList MailAddress::splitList(const QString& text) {
  // Separators inside a quoted display name or an angle address do not count.
  QStringList entries;
  QString entry;
  bool inQuotes = false;
  bool inAngles = false;
  auto finishEntry = [&] {
    if (!entry.trimmed().isEmpty()) entries.append(entry.trimmed());
    entry.clear();
  };
  for (QChar c : text) {
    if (c == QLatin1Char('"') && !inAngles) inQuotes = !inQuotes;
    if (!inQuotes && c == QLatin1Char('<')) inAngles = true;
    if (!inQuotes && c == QLatin1Char('>')) inAngles = false;
    if (!inQuotes && !inAngles && (c == QLatin1Char(';') || c == QLatin1Char(','))) {
      finishEntry();
    } else {
      entry.append(c);
    }
  }
  finishEntry();
  return entries;
}

MailAddress MailAddress::localAccount() {
  QString user;
  if (const passwd* account = ::getpwuid(::geteuid()))
    user = QString::fromLocal8Bit(account->pw_name);
  if (user.isEmpty() || !isValidAddress(user)) user = QStringLiteral("ivr");
  QString host = QSysInfo::machineHostName();
  if (host.isEmpty() || !isValidAddress(user + QLatin1Char('@') + host))
    host = QStringLiteral("localhost");
  return MailAddress(user + QLatin1Char('@') + host, QString());
}

QByteArray MailAddress::toHeader() const {
  const QByteArray addr = address_.toLatin1();
  if (displayName_.isEmpty()) return addr;
  return MailHeaderEncoding::phrase(displayName_) + " <" + addr + '>';
}
