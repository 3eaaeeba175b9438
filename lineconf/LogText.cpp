/*
 * Turns control characters and line separators into visible escapes so that outside text cannot
 * break a log line. A first scan stops at the first character that needs an escape, and text with
 * none is returned unchanged. Otherwise the rest is rebuilt one character at a time.
 */
#include "LogText.h"

namespace lineconf {
namespace {

bool needsEscape(char16_t c) {
  return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

QString escapeOf(char16_t c) {
  switch (c) {
    case u'\r':
      return QStringLiteral("\\r");
    case u'\n':
      return QStringLiteral("\\n");
    case u'\t':
      return QStringLiteral("\\t");
    case u'\0':
      return QStringLiteral("\\0");
    default:
      break;
  }
  const QString hex = QString::number(c, 16).toUpper();
  if (c < 0x80) return QStringLiteral("\\x") + hex.rightJustified(2, u'0');
  return QStringLiteral("\\u{") + hex + u'}';
}

}  // namespace

QString LogText::escaped(const QString& text) {
  qsizetype first = 0;
  while (first < text.size() && !needsEscape(text[first].unicode())) ++first;
  if (first == text.size()) return text;
  QString result = text.left(first);
  for (qsizetype i = first; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (needsEscape(c))
      result += escapeOf(c);
    else
      result += text[i];
  }
  return result;
}

}  // namespace lineconf
