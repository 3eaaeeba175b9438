#pragma once

#include <QString>

// Where and how long to try each way of sending.
struct MailDeliveryOptions {
  // "host", "host:port", "[v6]:port", "smtp://host:port" or "smtps://...";
  // user and password may be given as "smtp://user:password@host" and are
  // then only sent over TLS. Empty means the local machine, port 25.
  QString smtpServer;
  int connectTimeoutMs = 10000;
  // Limit for the whole SMTP dialogue, so a stalled server cannot hold the
  // sender for ever.
  int smtpTimeoutMs = 60000;
  QString sendmailProgram = QStringLiteral("/usr/sbin/sendmail");
  int sendmailTimeoutMs = 60000;
};
