#pragma once

#include <QString>
#include <QStringList>

// What unixODBC knows: the configured data sources and the installed
// drivers, as odbcinst lists them. Empty when odbcinst is missing or fails.
class OdbcCatalog {
 public:
  static QStringList dataSources();
  static QStringList drivers();

  // The section names of odbcinst's "-q" answer ("[Name]" lines).
  static QStringList sectionNames(const QString& listing);

  // One "key=value" pair of an ODBC connection string; a value that holds
  // a character with a meaning there (";", braces, blanks at the ends...)
  // is put in braces with "}" doubled, so it stays one value.
  static QString attribute(const QString& key, const QString& value);
};
