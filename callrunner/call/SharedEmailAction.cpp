/*
 * Keeps one sender per application folder in a function-static hash and parents each sender to the
 * application object.
 */
#include "SharedEmailAction.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include "callrunner/email/EmailAction.h"

callrunner::EmailAction& SharedEmailAction::forFolder(const QString& applicationFolder) {
  static QHash<QString, QPointer<callrunner::EmailAction>> senders;
  QPointer<callrunner::EmailAction>& sender = senders[applicationFolder];
  // The pointer is null on a folder's first request, or after its sender was destroyed; either way
  // a new sender is made.
  if (!sender)
    sender = new callrunner::EmailAction(applicationFolder, lineconf::clsLog::instance(),
                                         QCoreApplication::instance());
  return *sender;
}
