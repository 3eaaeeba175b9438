#include "clsEmailClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsEmailClass::clsEmailClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            flag(QStringLiteral("UseSMTP"), false), text(QStringLiteral("SMTPServer")),
            text(QStringLiteral("MailFrom")),       text(QStringLiteral("SendTo")),
            text(QStringLiteral("Subject")),        text(QStringLiteral("Message")),
            text(QStringLiteral("Attachment")),     text(QStringLiteral("OnSuccess")),
            text(QStringLiteral("OnFail"))};
        return declarations;
      }()) {}

}  // namespace flowcore
