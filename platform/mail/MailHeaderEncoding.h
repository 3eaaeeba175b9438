#pragma once

#include <QByteArray>
#include <QString>

// Turns text into header bytes that stay 7-bit and within line limits.
class MailHeaderEncoding {
 public:
  // Text as an unstructured header value (a subject): written as is when it
  // is short printable ASCII, else as UTF-8 encoded-words folded onto
  // continuation lines.
  static QByteArray unstructured(const QString& text);

  // A display name as a header phrase: a quoted string for ASCII, encoded-
  // words otherwise.
  static QByteArray phrase(const QString& text);

  // The value of a MIME parameter (a file name), with its name: name="value"
  // when plain ASCII, else the percent-encoded UTF-8 form name*=UTF-8''...
  static QByteArray parameter(const char* name, const QString& value);

  static bool isPrintableAscii(const QString& text);

 private:
  static QByteArray encodedWords(const QString& text);
};
