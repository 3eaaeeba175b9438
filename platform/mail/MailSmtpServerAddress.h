#pragma once

#include <QString>
#include <optional>

// Where to deliver over SMTP, read from "host", "host:port", "[v6]:port",
// "smtp://host[:port]" or "smtps://host[:port]"; "user:password@" may come
// before the host of a URL.
class MailSmtpServerAddress {
 public:
  static constexpr quint16 kSmtpPort = 25;
  static constexpr quint16 kSmtpsPort = 465;

  // Gives nothing, with the reason in error, for text that names no single
  // SMTP server. The reason never repeats a password.
  static std::optional<MailSmtpServerAddress> parse(const QString& text, QString* error);

  QString host() const { return host_; }
  quint16 port() const { return port_; }
  bool implicitTls() const { return implicitTls_; }
  QString userName() const { return userName_; }
  QString password() const { return password_; }
  bool hasCredentials() const { return !userName_.isEmpty(); }

  // The URL for the transfer, without credentials.
  QString url() const;
  // "host:port", for messages.
  QString displayName() const;

 private:
  MailSmtpServerAddress() = default;
  static bool isValidHost(const QString& host);

  QString host_;
  quint16 port_ = kSmtpPort;
  bool implicitTls_ = false;
  QString userName_;
  QString password_;
};
