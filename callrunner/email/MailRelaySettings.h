#pragma once

#include <QString>

namespace callrunner {

// The call server's mail settings, from "Mail.ini" in the application folder:
//   [Smtp]     Relay=host[:port]      the SMTP server for modules that name none
//                                     (default: the local machine, port 25)
//   [Sendmail] Program=/path/sendmail the program tried when SMTP fails
//                                     (default: /usr/sbin/sendmail)
// A missing file or key gives the default.
struct MailRelaySettings {
  static constexpr const char* kFileName = "Mail.ini";

  QString relay = QStringLiteral("localhost:25");
  QString sendmailProgram = QStringLiteral("/usr/sbin/sendmail");

  static MailRelaySettings load(const QString& applicationFolder);
};

}  // namespace callrunner
