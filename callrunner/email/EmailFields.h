#pragma once

#include <QString>
#include <functional>

namespace flowcore {
class clsEmailClass;
}

namespace callrunner {

// What an e-mail module sends, its texts with placeholders expanded.
struct EmailFields {
  QString sendTo;
  QString mailFrom;
  QString subject;
  QString message;
  QString attachment;  // a file path, or blank for none
  bool useSmtp = false;
  QString smtpServer;  // as stored: used only with useSmtp

  // Reads the module's fields, expanding SendTo, MailFrom, Subject, Message
  // and Attachment with expand (the line's ReplacePlaceholders).
  static EmailFields fromModule(const flowcore::clsEmailClass& module,
                                const std::function<QString(const QString&)>& expand);
};

}  // namespace callrunner
