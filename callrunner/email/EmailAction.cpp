/*
 * Turns an e-mail module's fields into a message and delivery options, hands them to a MailSender,
 * and returns the sender's request number at once. When the sender reports back, onDelivered
 * (connected in the constructor) writes one log entry per attempt, notes a left-out attachment,
 * logs the overall result and emits finished with the same request number.
 */
#include "EmailAction.h"

#include "MailRelaySettings.h"
#include "lineconf/PathResolver.h"

namespace callrunner {

EmailAction::EmailAction(QString applicationFolder, lineconf::clsLog& log, QObject* parent)
    : QObject(parent), applicationFolder_(std::move(applicationFolder)), log_(log) {
  connect(&sender_, &MailSender::finished, this, &EmailAction::onDelivered);
}

// Expanded texts come out in lower case, a recording's path included; the
// file is found whatever the letter case of its name.
QString EmailAction::attachmentPath(const QString& attachment) const {
  // A blank or whitespace-only attachment gives an empty path, meaning none; the trim also drops
  // surrounding blanks from an expanded path.
  const QString path = attachment.trimmed();
  return path.isEmpty() ? QString() : lineconf::PathResolver::resolve(path, applicationFolder_);
}

quint64 EmailAction::SendMail(const EmailFields& fields) {
  // Mail.ini is read again on each send, so a change to it applies to the next message.
  const MailRelaySettings settings = MailRelaySettings::load(applicationFolder_);
  MailDeliveryOptions options;
  // The module's own server is used only when useSmtp is set and the server is not blank after
  // trimming; useSmtp with "  " still goes to the relay.
  options.smtpServer = fields.useSmtp && !fields.smtpServer.trimmed().isEmpty()
                           ? fields.smtpServer.trimmed()
                           : settings.relay;
  options.sendmailProgram = settings.sendmailProgram;

  MailMessage message;
  message.to = fields.sendTo;
  message.from = fields.mailFrom;
  message.subject = fields.subject;
  message.body = fields.message;
  message.attachmentPath = attachmentPath(fields.attachment);
  message.highImportance = true;

  log_.setLog(QStringLiteral("Sending Email with SMTP"));
  return sender_.send(message, options);
}

void EmailAction::logAttempt(const MailAttempt& attempt) {
  // Joined as "code : text", the form the failure lines carry.
  const QString error = QStringLiteral("%1 : %2").arg(attempt.errorCode).arg(attempt.errorText);
  // An SMTP attempt logs one entry; any other way logs a start entry and then its result.
  if (attempt.way == MailWay::Smtp) {
    log_.setLog(attempt.ok ? QStringLiteral("Email has been Send with SMTP")
                           : QStringLiteral("Send Mail CDO <<Error>> :: ") + error);
    return;
  }
  log_.setLog(QStringLiteral("Sending Email with Outlook"));
  log_.setLog(attempt.ok ? QStringLiteral("Email has been Send with Outlook")
                         : QStringLiteral("Send Mail <<Error>> :: ") + error);
}

void EmailAction::onDelivered(quint64 requestId, const MailDeliveryReport& report) {
  for (const MailAttempt& attempt : report.attempts) logAttempt(attempt);
  if (!report.attachmentLeftOut.isEmpty())
    log_.setLog(QStringLiteral("Send Mail :: Sent without the attachment :: ") +
                report.attachmentLeftOut);
  if (report.sent) {
    log_.setLog(QStringLiteral("Send Email"));
  } else {
    // With no attempts at all, a default MailAttempt supplies the code and text.
    const MailAttempt last = report.attempts.isEmpty() ? MailAttempt() : report.attempts.last();
    log_.setLog(QStringLiteral("Unable to send mail :: <<Error>> :: %1 :: %2")
                    .arg(last.errorCode)
                    .arg(last.errorText));
  }
  // Emitted after all the log entries, so a listener sees this request's whole log.
  emit finished(requestId, report.sent);
}

}  // namespace callrunner
