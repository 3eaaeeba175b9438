#pragma once

#include <QString>
#include <stdexcept>

namespace callrunner {

// A failure while working out the prompts of an expression: its number and
// text go into the log line of the player that catches it.
class SpeakingError : public std::runtime_error {
 public:
  static constexpr int kMalformedExpression = 5;
  static constexpr int kOverflow = 6;
  static constexpr int kMissingPrompt = 9;

  SpeakingError(int number, const QString& text)
      : std::runtime_error(text.toStdString()), number_(number) {}

  int number() const { return number_; }
  QString text() const { return QString::fromStdString(what()); }

 private:
  int number_;
};

}  // namespace callrunner
