#pragma once

#include <QObject>
#include <QString>

#include "EmailFields.h"
#include "lineconf/clsLog.h"
#include "platform/mail/MailDeliveryReport.h"
#include "platform/mail/MailSender.h"

namespace callrunner {

// The e-mail module's action. The ways are tried in order: SMTP (to the
// module's own server when it asks for one, else to the relay of
// "Mail.ini"), then the local sendmail program. The sending runs off the
// line's thread; the outcome comes back as finished(), on which the line
// follows OnSuccess or OnFail.
class EmailAction : public QObject {
  Q_OBJECT

 public:
  explicit EmailAction(QString applicationFolder,
                       lineconf::clsLog& log = lineconf::clsLog::instance(),
                       QObject* parent = nullptr);

  // Starts sending and returns at once with the request's number.
  quint64 SendMail(const EmailFields& fields);

 signals:
  void finished(quint64 requestId, bool sent);

 private:
  void onDelivered(quint64 requestId, const MailDeliveryReport& report);
  void logAttempt(const MailAttempt& attempt);
  QString attachmentPath(const QString& attachment) const;

  QString applicationFolder_;
  lineconf::clsLog& log_;
  MailSender sender_;
};

}  // namespace callrunner
