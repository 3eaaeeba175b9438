#include "MailSender.h"

#include "MailDelivery.h"

MailSender::MailSender(QObject* parent) : QObject(parent) {
  qRegisterMetaType<MailDeliveryReport>();
}

MailSender::~MailSender() { workers_.waitForDone(); }

quint64 MailSender::send(const MailMessage& message, const MailDeliveryOptions& options) {
  const quint64 requestId = ++lastRequestId_;
  workers_.start([this, requestId, message, options] {
    const MailDeliveryReport report = MailDelivery::deliver(message, options);
    // Queued to this object, so finished() is emitted on its thread. The
    // destructor waits for the workers, so this never outlives the object.
    QMetaObject::invokeMethod(
        this, [this, requestId, report] { emit finished(requestId, report); },
        Qt::QueuedConnection);
  });
  return requestId;
}
