#pragma once

#include "PromptModuleObject.h"

namespace flowcore {

// The menu module: plays its prompt and branches on one key.
class clsDigitClass : public PromptModuleObject {
 public:
  clsDigitClass();

  void setPlayBeep(bool blnPlayBeep) { store(QStringLiteral("PlayBeep"), blnPlayBeep); }
  bool PlayBeep() const { return readFlag(QStringLiteral("PlayBeep")); }
  void setTimeOut(quint8 bytTimeOut) { store(QStringLiteral("TimeOut"), bytTimeOut); }
  quint8 TimeOut() const { return readByte(QStringLiteral("TimeOut")); }
  void setDigitBuffer(const QString& strDigitBuffer) {
    store(QStringLiteral("DigitBuffer"), strDigitBuffer);
  }
  QString DigitBuffer() const { return readText(QStringLiteral("DigitBuffer")); }
  void setOnTimeOut(const QString& strOnTimeOut) {
    store(QStringLiteral("OnTimeOut"), strOnTimeOut);
  }
  QString OnTimeOut() const { return readText(QStringLiteral("OnTimeOut")); }
  void setOnDigit0(const QString& strOnDigit0) { store(QStringLiteral("OnDigit0"), strOnDigit0); }
  QString OnDigit0() const { return readText(QStringLiteral("OnDigit0")); }
  void setOnDigit1(const QString& strOnDigit1) { store(QStringLiteral("OnDigit1"), strOnDigit1); }
  QString OnDigit1() const { return readText(QStringLiteral("OnDigit1")); }
  void setOnDigit2(const QString& strOnDigit2) { store(QStringLiteral("OnDigit2"), strOnDigit2); }
  QString OnDigit2() const { return readText(QStringLiteral("OnDigit2")); }
  void setOnDigit3(const QString& strOnDigit3) { store(QStringLiteral("OnDigit3"), strOnDigit3); }
  QString OnDigit3() const { return readText(QStringLiteral("OnDigit3")); }
  void setOnDigit4(const QString& strOnDigit4) { store(QStringLiteral("OnDigit4"), strOnDigit4); }
  QString OnDigit4() const { return readText(QStringLiteral("OnDigit4")); }
  void setOnDigit5(const QString& strOnDigit5) { store(QStringLiteral("OnDigit5"), strOnDigit5); }
  QString OnDigit5() const { return readText(QStringLiteral("OnDigit5")); }
  void setOnDigit6(const QString& strOnDigit6) { store(QStringLiteral("OnDigit6"), strOnDigit6); }
  QString OnDigit6() const { return readText(QStringLiteral("OnDigit6")); }
  void setOnDigit7(const QString& strOnDigit7) { store(QStringLiteral("OnDigit7"), strOnDigit7); }
  QString OnDigit7() const { return readText(QStringLiteral("OnDigit7")); }
  void setOnDigit8(const QString& strOnDigit8) { store(QStringLiteral("OnDigit8"), strOnDigit8); }
  QString OnDigit8() const { return readText(QStringLiteral("OnDigit8")); }
  void setOnDigit9(const QString& strOnDigit9) { store(QStringLiteral("OnDigit9"), strOnDigit9); }
  QString OnDigit9() const { return readText(QStringLiteral("OnDigit9")); }
  void setOnStar(const QString& strOnStar) { store(QStringLiteral("OnStar"), strOnStar); }
  QString OnStar() const { return readText(QStringLiteral("OnStar")); }
  void setOnHash(const QString& strOnHash) { store(QStringLiteral("OnHash"), strOnHash); }
  QString OnHash() const { return readText(QStringLiteral("OnHash")); }

  // The link for key 0 to 9; an index of 10 or more names no key: the getter
  // answers "" and the setter does nothing.
  QString getOnDigit(quint8 index) const;
  void setOnDigit(quint8 index, const QString& Action);
};

}  // namespace flowcore
