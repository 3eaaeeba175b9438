/*
 * Copies an e-mail module's settings into EmailFields, passing the five texts through expand and
 * taking UseSMTP and the SMTP server as stored.
 */
#include "EmailFields.h"

#include "flowcore/modules/clsEmailClass.h"

namespace callrunner {

EmailFields EmailFields::fromModule(const flowcore::clsEmailClass& module,
                                    const std::function<QString(const QString&)>& expand) {
  EmailFields fields;
  fields.sendTo = expand(module.SendTo());
  fields.mailFrom = expand(module.MailFrom());
  fields.subject = expand(module.Subject());
  fields.message = expand(module.Message());
  fields.attachment = expand(module.Attachment());
  fields.useSmtp = module.UseSMTP();
  // Not expanded, so the server keeps its letter case.
  fields.smtpServer = module.SMTPServer();
  return fields;
}

}  // namespace callrunner
