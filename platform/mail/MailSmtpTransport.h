#pragma once

#include "MailAttempt.h"
#include "MailEnvelope.h"
#include "MailSmtpServerAddress.h"

// Hands a message to an SMTP server through libcurl. Blocking: it returns
// when the server has accepted or refused the message, or a time limit ran
// out. Safe to run on any thread.
class MailSmtpTransport {
 public:
  struct Limits {
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 60000;
  };

  static MailAttempt send(const MailSmtpServerAddress& server, const MailEnvelope& envelope,
                          const Limits& limits);
};
