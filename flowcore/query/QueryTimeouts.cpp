/*
 * Reads the connect and per-statement time-outs out of an ODBC connection string, and strips those
 * keys before the string reaches the driver. Both key lists hold keys already in normalized form,
 * so each attribute's key is normalized before it is compared. A string that is not ODBC keeps the
 * default time-outs and passes through unchanged.
 */
#include "QueryTimeouts.h"

#include <QStringList>

#include "OdbcConnectionString.h"

namespace flowcore {

namespace {

// The keys in OdbcConnectionString::normalizedKey form.
const QStringList& connectKeys() {
  static const QStringList keys{QStringLiteral("CONNECTTIMEOUT"),
                                QStringLiteral("CONNECTIONTIMEOUT"),
                                QStringLiteral("LOGINTIMEOUT")};
  return keys;
}

const QStringList& statementKeys() {
  static const QStringList keys{QStringLiteral("COMMANDTIMEOUT"), QStringLiteral("QUERYTIMEOUT")};
  return keys;
}

bool isTimeoutKey(const QString& normalizedKey) {
  return connectKeys().contains(normalizedKey) || statementKeys().contains(normalizedKey);
}

// The seconds of the first attribute with one of the keys, or the default.
int secondsOf(const QList<OdbcConnectionString::Attribute>& attributes, const QStringList& keys,
              int defaultSeconds) {
  for (const OdbcConnectionString::Attribute& attribute : attributes) {
    // Only the first attribute whose key is in the list decides; a later repeat of the same kind
    // is never looked at.
    if (!keys.contains(OdbcConnectionString::normalizedKey(attribute.key))) continue;
    bool readable = false;
    const int seconds = OdbcConnectionString::unbraced(attribute.value).toInt(&readable, 10);
    // For example "Connect Timeout={20}" is unbraced to "20" and gives 20, while "0" or "abc"
    // gives the default 15. Either way the loop ends here rather than trying a later key.
    return readable && seconds > 0 ? seconds : defaultSeconds;
  }
  return defaultSeconds;
}

}  // namespace

QueryTimeouts QueryTimeouts::from(const QString& connectionString) {
  QueryTimeouts timeouts;
  if (!OdbcConnectionString::isOdbc(connectionString)) return timeouts;
  const auto attributes = OdbcConnectionString::attributes(connectionString);
  timeouts.connectSeconds = secondsOf(attributes, connectKeys(), kConnectSeconds);
  timeouts.statementSeconds = secondsOf(attributes, statementKeys(), kStatementSeconds);
  return timeouts;
}

QString QueryTimeouts::withoutTimeoutKeys(const QString& connectionString) {
  if (!OdbcConnectionString::isOdbc(connectionString)) return connectionString;
  QList<OdbcConnectionString::Attribute> kept;
  // Every key of either kind is dropped, repeats included; the other attributes keep their order
  // through joined.
  for (const auto& attribute : OdbcConnectionString::attributes(connectionString))
    if (!isTimeoutKey(OdbcConnectionString::normalizedKey(attribute.key))) kept.append(attribute);
  return OdbcConnectionString::joined(kept);
}

}  // namespace flowcore
