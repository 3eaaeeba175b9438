/*
 * Asks unixODBC's odbcinst tool for its configured data sources and installed drivers and reduces
 * its listing to the bracketed section names. It also builds single key=value pairs for an ODBC
 * connection string, wrapping in braces any value that would otherwise split or change the string.
 */
#include "OdbcCatalog.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QStringList query(const QString& what) {
  QProcess odbcinst;
  odbcinst.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), what});
  // Waits five seconds at most. A timeout, a failed start or a crash kills the process and yields
  // an empty list.
  if (!odbcinst.waitForFinished(5000) || odbcinst.exitStatus() != QProcess::NormalExit) {
    odbcinst.kill();
    return {};
  }
  return OdbcCatalog::sectionNames(QString::fromLocal8Bit(odbcinst.readAllStandardOutput()));
}

}  // namespace

QStringList OdbcCatalog::dataSources() { return query(QStringLiteral("-s")); }

QStringList OdbcCatalog::drivers() { return query(QStringLiteral("-d")); }

QStringList OdbcCatalog::sectionNames(const QString& listing) {
  static const QRegularExpression section(QStringLiteral("^\\s*\\[(.+)\\]\\s*$"));
  QStringList names;
  for (const QString& line : listing.split(QLatin1Char('\n'))) {
    const auto match = section.match(line);
    if (match.hasMatch()) names << match.captured(1);
  }
  return names;
}

QString OdbcCatalog::attribute(const QString& key, const QString& value) {
  static const QRegularExpression special(QStringLiteral("[;{}\\[\\]()=,?*!@]"));
  // Example: " pwd" is braced for its leading blank, and "a}b" becomes key={a}}b}.
  const bool braced = value.contains(special) || value.trimmed() != value;
  if (!braced) return key + QLatin1Char('=') + value;
  QString escaped = value;
  escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
  return key + QStringLiteral("={") + escaped + QLatin1Char('}');
}
