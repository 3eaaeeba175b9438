#pragma once

#include <QList>
#include <QMetaType>

#include "MailAttempt.h"

// What happened to one message: each way tried, in order, the way that sent
// it, and whether it went without its attachment.
struct MailDeliveryReport {
  bool sent = false;
  MailWay way = MailWay::None;
  QList<MailAttempt> attempts;
  // Why the attachment could not be added, when the message went without it.
  QString attachmentLeftOut;
};

Q_DECLARE_METATYPE(MailDeliveryReport)
