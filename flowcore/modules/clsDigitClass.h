#pragma once

#include "PromptModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"

namespace flowcore {

// The menu module: plays its prompt and branches on one key.
class clsDigitClass : public PromptModuleObject {
 public:
  clsDigitClass();

  bool PlayBeep() const { return readFlag(ModuleProperty::PlayBeep); }
  quint8 TimeOut() const { return readByte(ModuleProperty::TimeOut); }
  QString DigitBuffer() const { return readText(ModuleProperty::DigitBuffer); }
  QString OnTimeOut() const { return readText(ModuleProperty::OnTimeOut); }
  QString OnDigit0() const { return readText(ModuleProperty::KeyLinks[0]); }
  QString OnDigit1() const { return readText(ModuleProperty::KeyLinks[1]); }
  QString OnDigit2() const { return readText(ModuleProperty::KeyLinks[2]); }
  QString OnDigit3() const { return readText(ModuleProperty::KeyLinks[3]); }
  QString OnDigit4() const { return readText(ModuleProperty::KeyLinks[4]); }
  QString OnDigit5() const { return readText(ModuleProperty::KeyLinks[5]); }
  QString OnDigit6() const { return readText(ModuleProperty::KeyLinks[6]); }
  QString OnDigit7() const { return readText(ModuleProperty::KeyLinks[7]); }
  QString OnDigit8() const { return readText(ModuleProperty::KeyLinks[8]); }
  QString OnDigit9() const { return readText(ModuleProperty::KeyLinks[9]); }
  QString OnStar() const { return readText(ModuleProperty::OnStar); }
  QString OnHash() const { return readText(ModuleProperty::OnHash); }

  // The link for key 0 to 9; an index of 10 or more names no key: the getter
  // answers "" and the setter does nothing.
  QString getOnDigit(quint8 index) const;
  void setOnDigit(quint8 index, const QString& Action);
};

}  // namespace flowcore
