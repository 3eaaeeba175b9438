#pragma once

#include "MailDeliveryOptions.h"
#include "MailDeliveryReport.h"
#include "MailEnvelope.h"
#include "MailMessage.h"

// Sends a message by the ways in order, SMTP first, then the local sendmail
// program, stopping at the first that succeeds. Blocking: for the caller's
// own worker threads and for tests; MailSender runs it off the caller's
// thread.
class MailDelivery {
 public:
  static MailDeliveryReport deliver(const MailMessage& message, const MailDeliveryOptions& options);

 private:
  static MailAttempt sendBySmtp(const MailEnvelope& envelope, const MailDeliveryOptions& options);
};
