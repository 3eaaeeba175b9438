#pragma once

#include <QString>

namespace flowcore {

// How long a query may take: to connect and per statement, in seconds.
struct QueryTimeouts {
  static constexpr int kConnectSeconds = 15;
  static constexpr int kStatementSeconds = 30;
  int connectSeconds = kConnectSeconds;
  int statementSeconds = kStatementSeconds;

  // Reads "Connect Timeout=<s>" (also "Connection Timeout", "ConnectTimeout",
  // "LoginTimeout") and "Command Timeout=<s>" (also "CommandTimeout",
  // "QueryTimeout") from an ODBC connection string, keys compared without
  // regard to letter case and blanks. The first attribute of a kind counts,
  // as ODBC takes the first of repeated keys; a whole number of seconds above
  // 0 is read, anything else (absent, 0, negative, not a number) keeps the
  // default. The defaults hold for an SQLite file path.
  static QueryTimeouts from(const QString& connectionString);

  // The connection string without those keys, as handed to the ODBC driver.
  static QString withoutTimeoutKeys(const QString& connectionString);
};

}  // namespace flowcore
