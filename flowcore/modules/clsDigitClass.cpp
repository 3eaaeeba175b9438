/*
 * Declares the menu module's bag: PlayBeep, TimeOut, DigitBuffer, OnTimeOut and the twelve key
 * links, followed by the prompt trio and the common tail.
 */
#include "clsDigitClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsDigitClass::clsDigitClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations = [] {
          Declarations list{flag(ModuleProperty::PlayBeep, false),
                            number(ModuleProperty::TimeOut, ptUnsignedByte),
                            text(ModuleProperty::DigitBuffer), text(ModuleProperty::OnTimeOut)};
          // KeyLinks places OnDigit0 to OnDigit9 at indexes 0 to 9, which getOnDigit and
          // setOnDigit rely on.
          for (const QLatin1String link : ModuleProperty::KeyLinks) list.push_back(text(link));
          return list;
        }();
        return declarations;
      }()) {}

QString clsDigitClass::getOnDigit(quint8 index) const {
  // Indexes 10 and 11 hold star and hash, which are reached only by name.
  if (index >= 10) return QString();
  return readText(ModuleProperty::KeyLinks[index]);
}

void clsDigitClass::setOnDigit(quint8 index, const QString& Action) {
  if (index >= 10) return;
  store(ModuleProperty::KeyLinks[index], Action);
}

}  // namespace flowcore
