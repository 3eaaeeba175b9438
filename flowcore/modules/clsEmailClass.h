#pragma once

#include "ModuleObject.h"

namespace flowcore {

// The e-mail module: sends a message and branches on the outcome.
class clsEmailClass : public ModuleObject {
 public:
  clsEmailClass();

  void setUseSMTP(bool blnUseSMTP) { store(QStringLiteral("UseSMTP"), blnUseSMTP); }
  bool UseSMTP() const { return readFlag(QStringLiteral("UseSMTP")); }
  void setSMTPServer(const QString& strSMTPServer) {
    store(QStringLiteral("SMTPServer"), strSMTPServer);
  }
  QString SMTPServer() const { return readText(QStringLiteral("SMTPServer")); }
  void setSendTo(const QString& strSendTo) { store(QStringLiteral("SendTo"), strSendTo); }
  QString SendTo() const { return readText(QStringLiteral("SendTo")); }
  void setMailFrom(const QString& strMailFrom) { store(QStringLiteral("MailFrom"), strMailFrom); }
  QString MailFrom() const { return readText(QStringLiteral("MailFrom")); }
  void setSubject(const QString& strSubject) { store(QStringLiteral("Subject"), strSubject); }
  QString Subject() const { return readText(QStringLiteral("Subject")); }
  void setMessage(const QString& strMessage) { store(QStringLiteral("Message"), strMessage); }
  QString Message() const { return readText(QStringLiteral("Message")); }
  void setAttachment(const QString& strAttachment) {
    store(QStringLiteral("Attachment"), strAttachment);
  }
  QString Attachment() const { return readText(QStringLiteral("Attachment")); }
  void setOnSuccess(const QString& strOnSuccess) {
    store(QStringLiteral("OnSuccess"), strOnSuccess);
  }
  QString OnSuccess() const { return readText(QStringLiteral("OnSuccess")); }
  void setOnFail(const QString& strOnFail) { store(QStringLiteral("OnFail"), strOnFail); }
  QString OnFail() const { return readText(QStringLiteral("OnFail")); }
};

}  // namespace flowcore
