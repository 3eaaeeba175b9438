#pragma once

#include <QString>
#include <optional>

// Numbers and digit strings written out in words, as prompts speak them.
class NumberWords {
 public:
  // The number at the start of the text (0 when it starts with none),
  // rounded half to even; nothing when it lies outside the 32-bit range.
  static std::optional<qint32> leadingWholeNumber(const QString& text);
  // The words in lower case ("one thousand two hundred thirty-four"), with
  // the blank that the group of the last two digits leaves behind it.
  static QString NumberToWords(qint32 value);
  // 0 to 999 in words; 0 gives "".
  static QString HundredsToWords(int value);
  // "1 , 2 , 3." for "123"; "" for "".
  static QString SpellDigits(const QString& text);

 private:
  static QString groupWords(qint64 positive);
};
