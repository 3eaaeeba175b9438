#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// A real SMTP server on a free local port (Python's aiosmtpd), saving every
// message it accepts. Refuses recipients whose address starts with "refused".
class SmtpSink {
 public:
  SmtpSink();
  ~SmtpSink();

  bool isRunning() const { return ready_; }
  quint16 port() const { return port_; }
  QString address() const;

  int messageCount() const;
  // The n-th message (from 1) as bytes received and as parsed by Python.
  QByteArray raw(int n) const;
  QJsonObject parsed(int n) const;

 private:
  QString folder_;
  quint16 port_ = 0;
  QProcess server_;
  bool ready_ = false;
};
