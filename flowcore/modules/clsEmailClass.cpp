/*
 * Declares the e-mail module's bag: UseSMTP starting false, then six text fields and the two
 * branch links, all starting empty, followed by the common tail.
 */
#include "clsEmailClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsEmailClass::clsEmailClass()
    : ModuleObject([]() -> const Declarations& {
        static const Declarations declarations{
            flag(ModuleProperty::UseSMTP, false), text(ModuleProperty::SMTPServer),
            text(ModuleProperty::MailFrom),       text(ModuleProperty::SendTo),
            text(ModuleProperty::Subject),        text(ModuleProperty::Message),
            text(ModuleProperty::Attachment),     text(ModuleProperty::OnSuccess),
            text(ModuleProperty::OnFail)};
        return declarations;
      }()) {}

}  // namespace flowcore
