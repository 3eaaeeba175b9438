/*
 * Splits an ODBC connection string into attributes at each semicolon outside a braced value. Each
 * attribute keeps its raw text, so joined() rebuilds the string as written. The other helpers
 * compare keys and read values the way a driver does. attributeEnd() finds where an attribute
 * stops, using pastBracedValue() to skip a value such as {a;b}.
 */
#include "OdbcConnectionString.h"

namespace flowcore {

namespace {

// The position just past a braced value that opens at `open`: after its
// closing brace, where "}}" stands for a brace inside the value.
qsizetype pastBracedValue(const QString& text, qsizetype open) {
  // Scans from just after the opening brace and skips "}}" as a pair. In "{a}}b}" the scan passes
  // "}}" and returns 6, just past the last brace. An unclosed brace runs to the end of the text.
  qsizetype at = open + 1;
  while (at < text.size()) {
    if (text.at(at) == u'}') {
      if (at + 1 < text.size() && text.at(at + 1) == u'}') {
        at += 2;
        continue;
      }
      return at + 1;
    }
    ++at;
  }
  return text.size();
}

// The end of the attribute that starts at `start`: the next ";" outside
// braces, or the end of the text.
qsizetype attributeEnd(const QString& text, qsizetype start) {
  const qsizetype equals = text.indexOf(u'=', start);
  const qsizetype semicolon = text.indexOf(u';', start);
  // With no "=" before the next ";", the attribute has no value and ends at that ";" or at the end
  // of the text.
  if (equals < 0 || (semicolon >= 0 && semicolon < equals))
    return semicolon < 0 ? text.size() : semicolon;
  qsizetype at = equals + 1;
  while (at < text.size() && text.at(at).isSpace()) ++at;
  // Only a value whose first non-blank character is "{" is read as braced; anything after the
  // closing brace, up to the next ";", still belongs to the attribute.
  if (at < text.size() && text.at(at) == u'{') at = pastBracedValue(text, at);
  const qsizetype next = text.indexOf(u';', at);
  return next < 0 ? text.size() : next;
}

}  // namespace

QList<OdbcConnectionString::Attribute> OdbcConnectionString::attributes(
    const QString& connectionString) {
  QList<Attribute> found;
  qsizetype start = 0;
  while (start < connectionString.size()) {
    const qsizetype end = attributeEnd(connectionString, start);
    const QString text = connectionString.mid(start, end - start);
    // Steps past the ";", so the empty piece in "a=1;;b=2" gives blank text and is skipped.
    start = end + 1;
    if (text.trimmed().isEmpty()) continue;
    const qsizetype equals = text.indexOf(u'=');
    // An attribute with no "=" uses its whole trimmed text as the key and gets a null value.
    found.append(Attribute{text.left(equals < 0 ? text.size() : equals).trimmed(),
                           equals < 0 ? QString() : text.mid(equals + 1), text});
  }
  return found;
}

QString OdbcConnectionString::joined(const QList<Attribute>& attributes) {
  QStringList texts;
  for (const Attribute& attribute : attributes) texts.append(attribute.text);
  return texts.join(u';');
}

QString OdbcConnectionString::normalizedKey(const QString& key) {
  QString normalized;
  for (const QChar c : key)
    if (!c.isSpace()) normalized.append(c.toUpper());
  return normalized;
}

QString OdbcConnectionString::unbraced(const QString& value) {
  const QString trimmed = value.trimmed();
  if (trimmed.size() < 2 || !trimmed.startsWith(u'{') || !trimmed.endsWith(u'}')) return trimmed;
  QString inner = trimmed.mid(1, trimmed.size() - 2);
  inner.replace(QLatin1String("}}"), QLatin1String("}"));
  return inner;
}

bool OdbcConnectionString::isOdbc(const QString& connectionString) {
  // A plain substring test, so "DSN=" anywhere in the string, even inside a value, makes it ODBC.
  return connectionString.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
         connectionString.contains(QLatin1String("DSN="), Qt::CaseInsensitive);
}

}  // namespace flowcore
