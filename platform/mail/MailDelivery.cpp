#include "MailDelivery.h"

#include "MailMimeWriter.h"
#include "MailSendmailTransport.h"
#include "MailSmtpServerAddress.h"
#include "MailSmtpTransport.h"

namespace {

const QString kLocalRelay = QStringLiteral("localhost:25");

MailAttempt invalidMessage(MailWay way, const QString& reason) {
  MailAttempt attempt;
  attempt.way = way;
  attempt.errorCode = MailAttempt::InvalidMessage;
  attempt.errorText = reason;
  return attempt;
}

}  // namespace

MailAttempt MailDelivery::sendBySmtp(const MailEnvelope& envelope,
                                     const MailDeliveryOptions& options) {
  const QString serverText =
      options.smtpServer.trimmed().isEmpty() ? kLocalRelay : options.smtpServer;
  QString error;
  const std::optional<MailSmtpServerAddress> server =
      MailSmtpServerAddress::parse(serverText, &error);
  if (!server) return invalidMessage(MailWay::Smtp, error);
  return MailSmtpTransport::send(*server, envelope,
                                 {options.connectTimeoutMs, options.smtpTimeoutMs});
}

MailDeliveryReport MailDelivery::deliver(const MailMessage& message,
                                         const MailDeliveryOptions& options) {
  MailDeliveryReport report;
  QString error;
  const std::optional<MailEnvelope> envelope = MailMimeWriter::write(message, &error);
  const auto tryWay = [&](const MailAttempt& attempt) {
    report.attempts.append(attempt);
    if (attempt.ok) {
      report.sent = true;
      report.way = attempt.way;
    }
    return attempt.ok;
  };
  if (envelope) {
    if (tryWay(sendBySmtp(*envelope, options))) return report;
    tryWay(MailSendmailTransport::send(options.sendmailProgram, *envelope,
                                       options.sendmailTimeoutMs));
    return report;
  }
  // An attachment that cannot be added fails the first way; the last way
  // sends the message without it.
  MailMessage bare = message;
  bare.attachmentPath.clear();
  QString bareError;
  const std::optional<MailEnvelope> withoutAttachment =
      message.attachmentPath.trimmed().isEmpty() ? std::nullopt
                                                 : MailMimeWriter::write(bare, &bareError);
  tryWay(invalidMessage(MailWay::Smtp, error));
  if (!withoutAttachment) {
    // A message that cannot be built fails every way alike.
    tryWay(invalidMessage(MailWay::Sendmail, error));
    return report;
  }
  report.attachmentLeftOut = error;
  tryWay(MailSendmailTransport::send(options.sendmailProgram, *withoutAttachment,
                                     options.sendmailTimeoutMs));
  return report;
}
