#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A message ready for a transport: the envelope addresses and the complete
// RFC 5322 text with CRLF line ends.
struct MailEnvelope {
  QString sender;
  QStringList recipients;
  QByteArray content;
};
