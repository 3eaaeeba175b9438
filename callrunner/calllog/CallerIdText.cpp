#include "CallerIdText.h"

QString CallerIdText::format(const QString& callerNumber) {
  const QString cleaned = sanitize(callerNumber);
  const QString trimmed = cleaned.trimmed();
  if (trimmed.isEmpty()) return cleaned;
  qsizetype start = (trimmed[0] == u'+' || trimmed[0] == u'-') ? 1 : 0;
  if (start == trimmed.size()) return cleaned;
  for (qsizetype i = start; i < trimmed.size(); ++i)
    if (!trimmed[i].isDigit() || trimmed[i].unicode() > 127) return cleaned;
  QString digits = trimmed.mid(start);
  while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
  return (trimmed[0] == u'-' && digits != QLatin1String("0") ? QStringLiteral("-") : QString()) +
         digits;
}

// Controls go first, then the text is cut: what is kept is up to kMaxLength
// characters that are shown. A cut never splits a surrogate pair.
QString CallerIdText::sanitize(const QString& callerNumber) {
  QString kept;
  kept.reserve(qMin(callerNumber.size(), kMaxLength));
  for (qsizetype i = 0; i < callerNumber.size() && kept.size() < kMaxLength; ++i) {
    const QChar unit = callerNumber[i];
    if (unit.isHighSurrogate() && i + 1 < callerNumber.size() &&
        callerNumber[i + 1].isLowSurrogate()) {
      if (kept.size() + 2 > kMaxLength) break;
      kept += unit;
      kept += callerNumber[++i];
      continue;
    }
    if (isBidiControl(unit.unicode())) continue;
    kept += unit;
  }
  return kept;
}

// Embeddings and overrides (U+202A-U+202E), isolates (U+2066-U+2069) and the
// direction marks (U+200E, U+200F, U+061C).
bool CallerIdText::isBidiControl(char32_t codePoint) {
  return (codePoint >= 0x202A && codePoint <= 0x202E) ||
         (codePoint >= 0x2066 && codePoint <= 0x2069) || codePoint == 0x200E ||
         codePoint == 0x200F || codePoint == 0x061C;
}
