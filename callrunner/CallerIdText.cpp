/*
 * Turns a signed or unsigned run of ASCII digits into its plain number text, e.g. " -007" to "-7",
 * "+0042" to "42", "-000" to "0"; other text comes back unchanged.
 */
#include "CallerIdText.h"

QString CallerIdText::format(const QString& callerNumber) {
  const QString trimmed = callerNumber.trimmed();
  if (trimmed.isEmpty()) return callerNumber;
  qsizetype start = (trimmed[0] == u'+' || trimmed[0] == u'-') ? 1 : 0;
  if (start == trimmed.size()) return callerNumber;
  for (qsizetype i = start; i < trimmed.size(); ++i)
    if (!trimmed[i].isDigit() || trimmed[i].unicode() > 127) return callerNumber;
  QString digits = trimmed.mid(start);
  while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
  return (trimmed[0] == u'-' && digits != QLatin1String("0") ? QStringLiteral("-") : QString()) +
         digits;
}
