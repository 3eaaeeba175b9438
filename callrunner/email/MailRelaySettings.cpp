/*
 * Reads Mail.ini from the application folder with QSettings in INI format, keeping a default
 * wherever a key is missing.
 */
#include "MailRelaySettings.h"

#include <QDir>
#include <QSettings>

namespace callrunner {

MailRelaySettings MailRelaySettings::load(const QString& applicationFolder) {
  MailRelaySettings settings;
  const QSettings file(QDir(applicationFolder).filePath(QLatin1String(kFileName)),
                       QSettings::IniFormat);
  const QString relay = file.value(QStringLiteral("Smtp/Relay")).toString().trimmed();
  // A value of only blanks counts as missing, so it cannot replace the default with an empty text.
  if (!relay.isEmpty()) settings.relay = relay;
  const QString program = file.value(QStringLiteral("Sendmail/Program")).toString().trimmed();
  if (!program.isEmpty()) settings.sendmailProgram = program;
  return settings;
}

}  // namespace callrunner
