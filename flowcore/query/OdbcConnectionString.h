#pragma once

#include <QList>
#include <QString>

namespace flowcore {

// Reads an ODBC connection string: "key=value" attributes separated by ";",
// where a value in braces may hold ";" and "=" itself ("PWD={a;b}").
class OdbcConnectionString {
 public:
  struct Attribute {
    QString key;    // as written, blanks at both ends removed
    QString value;  // as written after the "=", braces kept
    QString text;   // the whole attribute as written
  };

  static QList<Attribute> attributes(const QString& connectionString);

  // The attributes' texts joined again by ";".
  static QString joined(const QList<Attribute>& attributes);

  // Upper case without blanks: "Connect Timeout" and "connecttimeout" are
  // one key.
  static QString normalizedKey(const QString& key);

  // The value as the driver reads it: blanks at both ends removed, then the
  // enclosing braces, with "}}" inside them read as "}".
  static QString unbraced(const QString& value);

  // True for a string that names a driver or a data source; anything else
  // is taken for the path of an SQLite file.
  static bool isOdbc(const QString& connectionString);
};

}  // namespace flowcore
