#include "MailMimeWriter.h"

#include <QByteArrayList>
#include <QSysInfo>
#include <QUuid>

#include "MailAddress.h"
#include "MailAttachment.h"
#include "MailHeaderEncoding.h"

namespace {

// SMTP allows 998 characters per line; longer text lines go base64.
constexpr qsizetype kLongestLine = 998;

struct HeaderFields {
  const char* name;
  const QString& value;
};

QByteArray messageIdDomain() {
  const QString host = QSysInfo::machineHostName();
  for (QChar c : host) {
    if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') &&
        c != QLatin1Char('-'))
      return "localhost";
  }
  return host.isEmpty() ? QByteArray("localhost") : host.toLatin1();
}

QByteArray uniqueToken() { return QUuid::createUuid().toByteArray(QUuid::Id128); }

}  // namespace

bool MailMimeWriter::hasLineBreak(const QString& field) {
  return field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n')) ||
         field.contains(QChar(0));
}

QByteArray MailMimeWriter::crlfLines(const QString& text) {
  QString normalized = text;
  normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return normalized.toUtf8().replace("\n", "\r\n");
}

QByteArray MailMimeWriter::base64Lines(const QByteArray& data) {
  const QByteArray encoded = data.toBase64();
  QByteArray lines;
  for (qsizetype i = 0; i < encoded.size(); i += 76) lines += encoded.mid(i, 76) + "\r\n";
  return lines;
}

QByteArray MailMimeWriter::textPart(const QString& body) {
  const QByteArray text = crlfLines(body);
  bool plain =
      MailHeaderEncoding::isPrintableAscii(QString(body).remove('\r').remove('\n').remove('\t'));
  for (const QByteArray& line : text.split('\n')) plain = plain && line.size() <= kLongestLine;
  QByteArray part = "Content-Type: text/plain; charset=UTF-8\r\n";
  if (plain) {
    part += "Content-Transfer-Encoding: 7bit\r\n\r\n" + text;
    if (!text.endsWith("\r\n")) part += "\r\n";
  } else {
    part += "Content-Transfer-Encoding: base64\r\n\r\n" + base64Lines(text);
  }
  return part;
}

std::optional<MailEnvelope> MailMimeWriter::write(const MailMessage& message, QString* error) {
  return write(message, QDateTime::currentDateTime(), error);
}

std::optional<MailEnvelope> MailMimeWriter::write(const MailMessage& message, const QDateTime& date,
                                                  QString* error) {
  // A line break in a header field would let its text add headers of its
  // own (Bcc, a second body), so such a message is refused as a whole.
  for (const HeaderFields& field :
       {HeaderFields{"From", message.from}, HeaderFields{"To", message.to},
        HeaderFields{"Subject", message.subject}}) {
    if (hasLineBreak(field.value)) {
      if (error) *error = QStringLiteral("The %1 field contains a line break").arg(field.name);
      return std::nullopt;
    }
  }

  std::optional<MailAddress> sender = message.from.trimmed().isEmpty()
                                          ? MailAddress::localAccount()
                                          : MailAddress::parse(message.from, error);
  if (!sender) return std::nullopt;

  MailEnvelope envelope;
  envelope.sender = sender->address();
  QByteArrayList toHeader;
  for (const QString& entry : MailAddress::splitList(message.to)) {
    std::optional<MailAddress> recipient = MailAddress::parse(entry, error);
    if (!recipient) return std::nullopt;
    envelope.recipients.append(recipient->address());
    toHeader.append(recipient->toHeader());
  }
  if (envelope.recipients.isEmpty()) {
    if (error) *error = QStringLiteral("The message has no recipient");
    return std::nullopt;
  }

  std::optional<MailAttachment> attachment;
  if (!message.attachmentPath.trimmed().isEmpty()) {
    attachment = MailAttachment::load(message.attachmentPath, error);
    if (!attachment) return std::nullopt;
  }

  QByteArray& out = envelope.content;
  out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
  out += "From: " + sender->toHeader() + "\r\n";
  out += "To: " + toHeader.join(",\r\n ") + "\r\n";
  out += "Subject: " + MailHeaderEncoding::unstructured(message.subject) + "\r\n";
  out += "Message-ID: <" + uniqueToken() + '@' + messageIdDomain() + ">\r\n";
  if (message.highImportance) out += "Importance: high\r\nX-Priority: 1\r\n";
  out += "MIME-Version: 1.0\r\n";
  if (!attachment) {
    out += textPart(message.body);
    return envelope;
  }

  const QByteArray boundary = "=_part_" + uniqueToken();
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "This is a multi-part message in MIME format.\r\n";
  out += "--" + boundary + "\r\n" + textPart(message.body);
  out += "--" + boundary + "\r\n";
  out += "Content-Type: " + attachment->mimeType().toLatin1() + "; " +
         MailHeaderEncoding::parameter("name", attachment->fileName()) + "\r\n";
  out += "Content-Transfer-Encoding: base64\r\n";
  out += "Content-Disposition: attachment; " +
         MailHeaderEncoding::parameter("filename", attachment->fileName()) + "\r\n\r\n";
  out += base64Lines(attachment->data());
  out += "--" + boundary + "--\r\n";
  return envelope;
}
