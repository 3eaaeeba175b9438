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
  if (!envelope) {
    // A message that cannot be built fails every way alike.
    report.attempts = {invalidMessage(MailWay::Smtp, error),
                       invalidMessage(MailWay::Sendmail, error)};
    return report;
  }

  const auto tryWay = [&](const MailAttempt& attempt) {
    report.attempts.append(attempt);
    if (attempt.ok) {
      report.sent = true;
      report.way = attempt.way;
    }
    return attempt.ok;
  };
  if (tryWay(sendBySmtp(*envelope, options))) return report;
  tryWay(
      MailSendmailTransport::send(options.sendmailProgram, *envelope, options.sendmailTimeoutMs));
  return report;
}
