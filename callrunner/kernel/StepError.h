#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// A failure inside an interpreter step, with the error number and text the
// log lines of the call server carry.
class StepError : public std::runtime_error {
 public:
  StepError(int number, const QString& text)
      : std::runtime_error(text.toStdString()), number_(number) {}
  int number() const { return number_; }
  QString text() const { return QString::fromUtf8(what()); }

  // Error numbers of the usual failures.
  static constexpr int kObjectNotSet = 91;       // no current script, module or call
  static constexpr int kNoSuchProperty = 438;    // the module kind lacks the property
  static constexpr int kTypeMismatch = 13;       // a stored value that does not convert
  static constexpr int kInvalidArgument = 5;     // a key that is not there, a bad argument
  static constexpr int kKeyTaken = 457;          // a key already in use
  static constexpr int kObjectNotCreated = 429;  // a needed object could not be created
  // The line or its call can no longer be used (the far end is gone); the
  // telephony engine's number for it, hex 80040021, read as a signed 32 bits.
  static constexpr int kLineUnusable = static_cast<int>(0x80040021u);

  // The failures after which the line ends its call.
  static bool endsTheCall(int number) {
    return number == kLineUnusable || number == kObjectNotCreated;
  }

  // Number and text of any exception a step may meet.
  static int numberOf(const std::exception& error);
  static QString textOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

 private:
  int number_;
};

// Raised inside a suspended step when its line drops it (the call ended or
// the line is released); it unwinds the step without a log line.
class StepCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "step cancelled"; }
};
