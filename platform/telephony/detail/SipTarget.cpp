/*
 * Turns script text into a SIP address: a full sip:/sips: address is kept, a bare user part is
 * placed at the domain, and anything else yields an empty string.
 */
#include "SipTarget.h"

#include <QRegularExpression>

namespace telephony {

QString SipTarget::from(const QString& text, const QString& domain) {
  static const QRegularExpression user(QStringLiteral("^[A-Za-z0-9*#+._~-]+$"));
  static const QRegularExpression address(
      QStringLiteral("^sips?:[A-Za-z0-9*#+._~%-]+@[A-Za-z0-9.:\\[\\]-]+(;[A-Za-z0-9=._-]+)*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QString trimmed = text.trimmed();
  // Both patterns admit '#', which is written as %23; for example "*72#" with domain "pbx" becomes
  // "sip:*72%23@pbx".
  if (address.match(trimmed).hasMatch()) return QString(trimmed).replace('#', "%23");
  if (user.match(trimmed).hasMatch() && !domain.isEmpty())
    return QStringLiteral("sip:%1@%2").arg(QString(trimmed).replace('#', "%23"), domain);
  return {};
}

}  // namespace telephony
