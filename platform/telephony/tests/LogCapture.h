#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Collects every log line (Qt's and, routed through it, sofia-sip's) while
// it exists, with the telephony categories turned fully on.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();

  QStringList lines() const;
  bool contains(const QString& text) const;

 private:
  QtMessageHandler previous_;
};
