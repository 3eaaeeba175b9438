#pragma once

#include <QString>
#include <stdexcept>

namespace linedeck {

// A failure inside one of the console's handlers, with the error number and
// text that its log lines and message boxes show.
class ConsoleError : public std::runtime_error {
 public:
  static constexpr int kInvalidArgument = 5;  // any failure without a number of its own
  static constexpr int kOutOfMemory = 7;
  static constexpr int kObjectNotSet = 91;

  ConsoleError(int number, const QString& text);

  int number() const { return number_; }
  QString text() const { return QString::fromUtf8(what()); }

  // The number and text of the exception being handled; call inside a catch
  // block only.
  static ConsoleError current();

 private:
  int number_;
};

}  // namespace linedeck
