#include "MailHeaderEncoding.h"

#include <QList>

namespace {

// Raw bytes per encoded-word: 39 bytes give 52 base64 characters, so each
// word with its "=?UTF-8?B?" frame stays well inside a 78-column line.
constexpr qsizetype kBytesPerWord = 39;
// Longer plain values are encoded too, because encoded-words can be folded.
constexpr qsizetype kLongestPlainValue = 900;

bool isUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Cuts UTF-8 into pieces of at most kBytesPerWord bytes, never inside a
// character, since each encoded-word must decode on its own.
QList<QByteArray> utf8Chunks(const QByteArray& utf8) {
  QList<QByteArray> chunks;
  qsizetype start = 0;
  while (start < utf8.size()) {
    qsizetype end = qMin(start + kBytesPerWord, utf8.size());
    while (end < utf8.size() && end > start + 1 && isUtf8Continuation(utf8[end])) --end;
    chunks.append(utf8.mid(start, end - start));
    start = end;
  }
  return chunks;
}

bool isTokenChar(QChar c) {
  static const QString specials = QStringLiteral("()<>@,;:\\\"/[]?=*'%");
  return c.unicode() > 0x20 && c.unicode() < 0x7F && !specials.contains(c);
}

}  // namespace

bool MailHeaderEncoding::isPrintableAscii(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  }
  return true;
}

QByteArray MailHeaderEncoding::encodedWords(const QString& text) {
  QByteArrayList words;
  for (const QByteArray& chunk : utf8Chunks(text.toUtf8()))
    words.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
  return words.join("\r\n ");
}

QByteArray MailHeaderEncoding::unstructured(const QString& text) {
  // "=?" in plain text would be taken for the start of an encoded-word.
  const bool plain = isPrintableAscii(text) && !text.contains(QLatin1String("=?")) &&
                     text.size() <= kLongestPlainValue;
  return plain ? text.toLatin1() : encodedWords(text);
}

QByteArray MailHeaderEncoding::phrase(const QString& text) {
  // A quoted string cannot be folded: a long one goes as encoded-words too.
  if (!isPrintableAscii(text) || text.contains(QLatin1String("=?")) ||
      text.size() > kLongestPlainValue)
    return encodedWords(text);
  QByteArray quoted = text.toLatin1();
  quoted.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + quoted + '"';
}

QByteArray MailHeaderEncoding::parameter(const char* name, const QString& value) {
  bool plain = !value.isEmpty();
  for (QChar c : value) plain = plain && (isTokenChar(c) || c == QLatin1Char(' '));
  if (plain) return QByteArray(name) + "=\"" + value.toLatin1() + '"';
  return QByteArray(name) + "*=UTF-8''" + value.toUtf8().toPercentEncoding();
}
