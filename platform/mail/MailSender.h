#pragma once

#include <QObject>
#include <QThreadPool>

#include "MailDeliveryOptions.h"
#include "MailDeliveryReport.h"
#include "MailMessage.h"

// Sends messages off the caller's thread. send() returns at once; the
// outcome comes back as finished() on the thread the sender lives in.
class MailSender : public QObject {
  Q_OBJECT

 public:
  explicit MailSender(QObject* parent = nullptr);
  // Waits for sends still running (each bounded by its time limits).
  ~MailSender() override;

  // Starts sending; the number returned comes back with finished().
  quint64 send(const MailMessage& message, const MailDeliveryOptions& options);

 signals:
  void finished(quint64 requestId, const MailDeliveryReport& report);

 private:
  QThreadPool workers_;
  quint64 lastRequestId_ = 0;
};
