#pragma once

#include <QString>

namespace callrunner {

// How the players read numbers out of text.
class PromptNumberText {
 public:
  // A whole text that is a plain decimal number, blanks around it allowed:
  // "7", "-45", "12.5", ".5", "1e3".
  static bool isNumeric(const QString& text);

  // The number the text begins with (after leading blanks); 0 when it
  // begins with none ("abc" is 0, "12abc" is 12).
  static double leadingValue(const QString& text);

  // The value rounded to a whole number, halves to the even neighbour.
  // Throws SpeakingError (overflow) outside the signed 32-bit range.
  static qint32 roundedWhole(double value);
};

}  // namespace callrunner
