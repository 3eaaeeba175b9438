#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// One mailbox: an address with an optional display name.
class MailAddress {
 public:
  // Reads "local@domain", "local" or "Display Name <local@domain>". Gives
  // nothing, with the reason in error, for text that is no single plain
  // address (line breaks, spaces or brackets inside it, non-ASCII, ...).
  static std::optional<MailAddress> parse(const QString& text, QString* error);

  // The entries of a list separated by ';' or ',' (outside a quoted display name), trimmed,
  // empty ones left out.
  static QStringList splitList(const QString& text);

  // The account the process runs as, at this machine's name.
  static MailAddress localAccount();

  QString address() const { return address_; }
  QString displayName() const { return displayName_; }

  // The mailbox as header bytes, the display name encoded as needed.
  QByteArray toHeader() const;

 private:
  MailAddress(QString address, QString displayName);
  static bool isValidAddress(const QString& address);

  QString address_;
  QString displayName_;
};
