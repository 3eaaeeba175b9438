#include "clsDigitClass.h"

#include "flowcore/properties/PropertyTypeCode.h"

namespace flowcore {

clsDigitClass::clsDigitClass()
    : PromptModuleObject([]() -> const Declarations& {
        static const Declarations declarations{flag(QStringLiteral("PlayBeep"), false),
                                               number(QStringLiteral("TimeOut"), ptUnsignedByte),
                                               text(QStringLiteral("DigitBuffer")),
                                               text(QStringLiteral("OnTimeOut")),
                                               text(QStringLiteral("OnDigit0")),
                                               text(QStringLiteral("OnDigit1")),
                                               text(QStringLiteral("OnDigit2")),
                                               text(QStringLiteral("OnDigit3")),
                                               text(QStringLiteral("OnDigit4")),
                                               text(QStringLiteral("OnDigit5")),
                                               text(QStringLiteral("OnDigit6")),
                                               text(QStringLiteral("OnDigit7")),
                                               text(QStringLiteral("OnDigit8")),
                                               text(QStringLiteral("OnDigit9")),
                                               text(QStringLiteral("OnStar")),
                                               text(QStringLiteral("OnHash"))};
        return declarations;
      }()) {}

QString clsDigitClass::getOnDigit(quint8 index) const {
  if (index >= 10) return QString();
  return readText(QStringLiteral("OnDigit") + QString::number(index));
}

void clsDigitClass::setOnDigit(quint8 index, const QString& Action) {
  if (index >= 10) return;
  store(QStringLiteral("OnDigit") + QString::number(index), Action);
}

}  // namespace flowcore
