#pragma once

#include <QString>

#include "MailAttempt.h"
#include "MailEnvelope.h"

// Hands a message to the local sendmail program ("sendmail -t -i"), which
// reads the recipients from the message's own headers. Blocking; safe to
// run on any thread.
class MailSendmailTransport {
 public:
  static MailAttempt send(const QString& program, const MailEnvelope& envelope, int timeoutMs);

 private:
  // sendmail reads local text files: lines end in LF.
  static QByteArray localLineEnds(const QByteArray& content);
};
