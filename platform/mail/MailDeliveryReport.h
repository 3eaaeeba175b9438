#pragma once

#include <QList>
#include <QMetaType>

#include "MailAttempt.h"

// What happened to one message: each way tried, in order, and the way that
// sent it.
struct MailDeliveryReport {
  bool sent = false;
  MailWay way = MailWay::None;
  QList<MailAttempt> attempts;
};

Q_DECLARE_METATYPE(MailDeliveryReport)
