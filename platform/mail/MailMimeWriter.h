#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "MailEnvelope.h"
#include "MailMessage.h"

// Builds the RFC 5322 / MIME text of a message: UTF-8 text, an encoded
// subject when it is not plain ASCII, CRLF line ends, Date and Message-ID,
// and the attachment (if any) as a base64 part of a multipart/mixed body.
class MailMimeWriter {
 public:
  // Gives nothing, with the reason in error, when a header field holds a
  // line break, an address is not usable, there is no recipient, or the
  // attachment is not a readable regular file.
  static std::optional<MailEnvelope> write(const MailMessage& message, QString* error);

  // As write(), at the given moment (so tests can fix the Date header).
  static std::optional<MailEnvelope> write(const MailMessage& message, const QDateTime& date,
                                           QString* error);

 private:
  static bool hasLineBreak(const QString& field);
  static QByteArray textPart(const QString& body);
  static QByteArray base64Lines(const QByteArray& data);
  static QByteArray crlfLines(const QString& text);
};
