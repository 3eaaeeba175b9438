/*
 * Writes whole numbers in English words and digit strings as spoken digits. leadingWholeNumber
 * hands the text to PromptNumberText and turns its SpeakingError into no value. NumberToWords
 * splits a number into groups (billions, millions, thousands, a single hundreds digit and the last
 * two digits) and names each nonzero group with HundredsToWords.
 */
#include "NumberWords.h"

#include "callrunner/speaking/PromptNumberText.h"
#include "callrunner/speaking/SpeakingError.h"

namespace {

// Indexed by the value 0 to 19; entry 0 is empty, so a zero part adds no word.
const char* const kUnits[] = {"",        "one",     "two",       "three",    "four",
                              "five",    "six",     "seven",     "eight",    "nine",
                              "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                              "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit; entries 0 and 1 are never read, since only a rest of 20 or more uses
// this table.
const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                             "fifty", "sixty", "seventy", "eighty", "ninety"};

}  // namespace

std::optional<qint32> NumberWords::leadingWholeNumber(const QString& text) {
  try {
    return callrunner::PromptNumberText::roundedWhole(
        callrunner::PromptNumberText::leadingValue(text));
  } catch (const callrunner::SpeakingError&) {
    return std::nullopt;
  }
}

QString NumberWords::HundredsToWords(int value) {
  QString words;
  const int hundreds = value / 100;
  const int rest = value % 100;
  // Only a hundreds digit from 1 to 9 is named, and a blank follows it just when tens or units
  // come after.
  if (hundreds >= 1 && hundreds <= 9) {
    words += QLatin1String(kUnits[hundreds]) + QLatin1String(" hundred");
    if (rest != 0) words += u' ';
  }
  if (rest >= 20) {
    words += QLatin1String(kTens[rest / 10]);
    // For 45, this gives "forty" + "-five" = "forty-five"; for 40, only "forty".
    if (rest % 10 != 0) words += u'-' + QLatin1String(kUnits[rest % 10]);
  } else if (rest > 0) {
    words += QLatin1String(kUnits[rest]);
  }
  return words;
}

QString NumberWords::NumberToWords(qint32 value) {
  if (value == 0) return QStringLiteral("zero");
  if (value < 0) {
    // The words of the absolute value; -2147483648 has no positive 32-bit
    // twin, so its groups are worked out on 64 bits below.
    return QStringLiteral("negative ") + groupWords(-static_cast<qint64>(value));
  }
  return groupWords(value);
}

QString NumberWords::groupWords(qint64 number) {
  // 1234 gives {0, 0, 1, 2, 34}, which becomes "one thousand " + "two hundred " + "thirty-four" +
  // " ". The blank after the last group is always added.
  const qint64 groups[] = {number / 1000000000, (number / 1000000) % 1000, (number / 1000) % 1000,
                           (number / 100) % 10, number % 100};
  // Lower case like every other word here: the words go into e-mail,
  // command lines and queries as they are, not only into prompts.
  const char* const names[] = {" billion", " million", " thousand", " hundred", " "};
  QString words;
  for (int i = 0; i < 5; ++i) {
    if (groups[i] == 0) continue;
    words += HundredsToWords(static_cast<int>(groups[i])) + QLatin1String(names[i]);
    // A blank separates groups only when a nonzero group follows, so 2000000 ends as "two million"
    // with no blank.
    if (i < 4) {
      bool smallerFollows = false;
      for (int j = i + 1; j < 5; ++j) smallerFollows = smallerFollows || groups[j] != 0;
      if (smallerFollows) words += u' ';
    }
  }
  return words;
}

QString NumberWords::SpellDigits(const QString& text) {
  if (text.isEmpty()) return QString();
  QString spelled;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // "42" becomes "4 , 2.": each digit is followed by " , ", and the last one by ".".
    spelled += text[i];
    spelled += i + 1 < text.size() ? QLatin1String(" , ") : QLatin1String(".");
  }
  return spelled;
}
