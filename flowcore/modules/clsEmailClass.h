/*
 * Gives typed access to the e-mail module's bag. Each setter stores its value under the property's
 * name, and each getter converts the stored value back, so a value of the wrong kind written
 * through Properties() makes the getter throw.
 */
#pragma once

#include "ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The e-mail module: sends a message and branches on the outcome.
class clsEmailClass : public ModuleObject {
 public:
  // Fills the bag in the declared order, then adds the common tail.
  clsEmailClass();

  void setUseSMTP(bool blnUseSMTP) { store(ModuleProperty::UseSMTP, blnUseSMTP); }
  // This reads false until it is set, as declared.
  bool UseSMTP() const { return readFlag(ModuleProperty::UseSMTP); }
  void setSMTPServer(const QString& strSMTPServer) {
    store(ModuleProperty::SMTPServer, strSMTPServer);
  }
  QString SMTPServer() const { return readText(ModuleProperty::SMTPServer); }
  void setSendTo(const QString& strSendTo) { store(ModuleProperty::SendTo, strSendTo); }
  QString SendTo() const { return readText(ModuleProperty::SendTo); }
  void setMailFrom(const QString& strMailFrom) { store(ModuleProperty::MailFrom, strMailFrom); }
  QString MailFrom() const { return readText(ModuleProperty::MailFrom); }
  void setSubject(const QString& strSubject) { store(ModuleProperty::Subject, strSubject); }
  QString Subject() const { return readText(ModuleProperty::Subject); }
  void setMessage(const QString& strMessage) { store(ModuleProperty::Message, strMessage); }
  QString Message() const { return readText(ModuleProperty::Message); }
  void setAttachment(const QString& strAttachment) {
    store(ModuleProperty::Attachment, strAttachment);
  }
  QString Attachment() const { return readText(ModuleProperty::Attachment); }
  // The branch links have no setter here; they are written by name through Properties().
  QString OnSuccess() const { return readText(ModuleProperty::OnSuccess); }
  QString OnFail() const { return readText(ModuleProperty::OnFail); }
};

}  // namespace flowcore
